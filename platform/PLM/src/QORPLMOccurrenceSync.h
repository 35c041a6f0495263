// The session's occurrence services (a code extension of "QORSession"), and
// the visualization fathers of occurrences and their collection.
#pragma once

#include <vector>

#include "QORILPRepVisuFather.h"
#include "QORIOccurrenceServices.h"
#include "QORString.h"

class QORPLMOccurrenceServices final : public QORIOccurrenceServices {
 public:
  QORPLMOccurrenceServices() = default;
  HRESULT SynchronizeOccurrence(const QORIPLMNavOccurrence_var& occurrence, int mode) override;

 protected:
  ~QORPLMOccurrenceServices() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

// The visualization father of an occurrence (a code extension of the
// occurrences' late type).
class QORPLMRepVisuFather final : public QORILPRepVisuFather {
 public:
  QORPLMRepVisuFather() = default;
  HRESULT UpdateRepVisu() override;

 protected:
  ~QORPLMRepVisuFather() override = default;
  void* QueryOwnInterface(const IID& iid) override;
};

// The session's collection of visualization fathers (a data extension of
// "QORSession"), by their occurrences' object ids.
class QORPLMRepVisuFatherCollection final : public QORILPRepVisuFatherCollection {
 public:
  QORPLMRepVisuFatherCollection() = default;
  HRESULT AddFather(QORILPRepVisuFather* father) override;
  int GetFatherCount() override { return static_cast<int>(fathers_.size()); }

 protected:
  ~QORPLMRepVisuFatherCollection() override = default;
  void* QueryOwnInterface(const IID& iid) override;

 private:
  std::vector<QORUnicodeString> fathers_;
};
