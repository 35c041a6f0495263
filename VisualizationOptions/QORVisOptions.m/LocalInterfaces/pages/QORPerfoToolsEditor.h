// Editor of the Performances page of the options dialog: pushes picking,
// culling, quality and transparency into the open viewers on commit, locks or
// unlocks undo, tells the visualization manager when an accuracy setting
// changed, and saves the visualization and quality repositories.
#pragma once

#include "QOREditor.h"

class QORPerfoToolsFrame;

class QORPerfoToolsEditor : public QOREditor {
 public:
  QORPerfoToolsEditor();
  static const char* ClassName() { return "QORPerfoToolsEditor"; }

  HRESULT BuildFrame(QORDlgObject* parent) override;
  QORUnicodeString GetTitle() override;
  HRESULT Refresh() override;
  HRESULT ResetToAdminValues() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;

  QORPerfoToolsFrame* GetPageFrame() const { return pageFrame; }

  // The accuracy settings whose change the visualization manager must hear of.
  struct Accuracy {
    float proportional3D = 0, proportional2D = 0, fixed3D = 0, curve3D = 0, fixed2D = 0;
    int mode3D = 0, mode2D = 0;
    unsigned int optimizedMesh = 0;
    int nbIsopars = 0;

    static Accuracy Read();
    // Floats compare exactly; an unordered comparison (NaN) is a difference.
    bool operator==(const Accuracy& o) const;
  };

 protected:
  ~QORPerfoToolsEditor() override;

 private:
  QORPerfoToolsFrame* pageFrame = nullptr;  // owned by the dialog tree
  Accuracy accuracy;
};
