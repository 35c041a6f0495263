// Anti-aliasing option frame: edge and line anti-aliasing with its offset,
// and (without the new quality management) full-scene anti-aliasing with its
// sample count and the two boxes that depend on it.
#pragma once

#include "frames/QORVisOptionFrame.h"

class QORAAliasingFrame : public QORVisOptionFrame {
 public:
  QORAAliasingFrame(QORDlgObject* parent, const char* name, int style);
  std::string GetResourceName(int depth) const override;

  void SetAntiAliasingMode(int flag);
  void SetAntiAliasingOffset(double value);
  // Full-scene level as the platform getter gives it: 0 off, 1 and 2 on
  // without a sample choice, 3 to 5 four, eight and sixteen samples.
  // Notifying.
  void SetFullSceneAntiAliasingMode(int level);
  void SetAAOnSSAO(int flag);
  void SetAADynamic(int flag);

  unsigned char IsAAAllowed() const { return aaAllowed; }

 private:
  void OnEdges(QORDlgObject* sender, int);
  void OnSamples(QORDlgObject* sender, int);
  void OnOffset(QORDlgObject* sender, int);
  void OnDependent(QORDlgObject* sender, int);

  unsigned char aaAllowed = 1;
  QORDlgLock* _aaLock = nullptr;
  QORDlgCheckButton* _edgesLines = nullptr;
  QORDlgSpinner* _edgesSpinner = nullptr;
  QORDlgLock* _fsaaLock = nullptr;
  QORDlgCheckButton* _fullScene = nullptr;
  QORDlgCombo* _nbSamples = nullptr;
  QORDlgCheckButton* _aaOnSSAO = nullptr;
  QORDlgCheckButton* _aaDynamic = nullptr;
};
