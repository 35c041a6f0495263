// Processors of the value kinds: what every geometric kind calls to obtain
// flags, numbers, directions and matrices. Each getter caches its value
// (Compute... only while nothing is cached; a failure is not cached, but a
// variable's value, once settled, is not computed again) and gives E_FAIL,
// out untouched, when nothing could be computed.
#pragma once

#include <memory>
#include <vector>

#include "LumoCSGenUXComputableSemanticsProcessor.h"

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXBooleanSemanticsProcessor
    : public LumoCSGenUXLiteralSemanticsProcessor {
 public:
  LumoCSGenUXBooleanSemanticsProcessor();
  virtual HRESULT ComputeBoolean(bool& value, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT GetBoolean(bool& value, LumoCSGenUXSemanticsProcessorManager& manager);

 protected:
  ~LumoCSGenUXBooleanSemanticsProcessor() override;
  // GetBoolean, what a variable's readers ask.
  void ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager& manager) override;

 private:
  std::unique_ptr<bool> value_;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXNumberSemanticsProcessor
    : public LumoCSGenUXLiteralSemanticsProcessor {
 public:
  LumoCSGenUXNumberSemanticsProcessor();
  // "flip", "min", "max" and "defaultValue" are not applied to the number.
  virtual HRESULT ComputeNumber(double& value, LumoCSGenUXSemanticsProcessorManager& manager);
  // The "flip" child's flag.
  virtual HRESULT ComputeFlip(bool& flip, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT GetNumber(double& value, LumoCSGenUXSemanticsProcessorManager& manager);
  HRESULT GetFlip(bool& flip, LumoCSGenUXSemanticsProcessorManager& manager);

 protected:
  ~LumoCSGenUXNumberSemanticsProcessor() override;
  // GetNumber, what a variable's readers ask.
  void ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager& manager) override;

 private:
  std::unique_ptr<double> value_;
  std::unique_ptr<bool> flip_;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXVectorSemanticsProcessor
    : public LumoCSGenUXLiteralSemanticsProcessor {
 public:
  LumoCSGenUXVectorSemanticsProcessor();
  // value gets three components.
  HRESULT GetVector(std::vector<double>& value, LumoCSGenUXSemanticsProcessorManager& manager);

 protected:
  ~LumoCSGenUXVectorSemanticsProcessor() override;
  // GetVector, what a variable's readers ask.
  void ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager& manager) override;

 private:
  HRESULT ComputeFromInput(LumoCSGenUXSemanticsProcessorManager& manager);
  std::unique_ptr<double[]> value_;
};

class LUMO_GENUX_MANIPULATORS_API LumoCSGenUXMatrixSemanticsProcessor
    : public LumoCSGenUXLiteralSemanticsProcessor {
 public:
  LumoCSGenUXMatrixSemanticsProcessor();
  virtual HRESULT ComputeRows(std::vector<std::vector<double>>& rows,
                              LumoCSGenUXSemanticsProcessorManager& manager);
  // An empty result counts as a failure.
  HRESULT GetMatrix(std::vector<std::vector<double>>& rows, LumoCSGenUXSemanticsProcessorManager& manager);

 protected:
  ~LumoCSGenUXMatrixSemanticsProcessor() override;
  // GetMatrix, what a variable's readers ask.
  void ComputeForVariableReaders(LumoCSGenUXSemanticsProcessorManager& manager) override;

 private:
  std::vector<std::vector<double>> rows_;
};
