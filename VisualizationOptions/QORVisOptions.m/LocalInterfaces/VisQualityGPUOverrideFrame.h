// The GPU override frame of one renderer: one row per quality parameter with
// the parameter's static value control, its dynamic value control when the
// dynamic column exists, and a button that overrides the parameter on this
// machine. Overrides and their values are written to the quality repository
// at each change.
#pragma once

#include <vector>

#include "QORDialog.h"
#include "VisQuality.h"
#include "VisQualityParameterFilter.h"

class VisQualityGPUOverrideFrame : public QORDlgFrame {
 public:
  // mode 4 builds the ray-tracing frame (modes 4 and 5), any other the
  // rasterizer frame (modes 1 and 2).
  VisQualityGPUOverrideFrame(QORDlgObject* parent, const char* name, int mode);

  std::string GetResourceName(int depth) const override;
  // Re-reads the override list and both value sets and updates every row.
  void RefreshOverrides();
  // The frame holding the rows, for the lock of the whole override set.
  QORDlgFrame* GetParamFrame() const { return _paramFrame; }
  bool HasDynamicColumn() const { return _dynamicMode == 2 || VisQualityLoadFlags::DynamicGI(); }

  // The parameter a control belongs to: its name without "Control",
  // "GIStatic", "GIDynamic", "Static", "Dynamic" and "Override".
  static QORString ParameterName(const std::string& controlName);
  // Power-of-two spinner: where a step from a power of two lands.
  static int SnapToPowerOfTwo(int value);

 private:
  void BuildRows();
  QORDlgObject* MakeControl(const QORString& parameter, const VisQualityParameterData& data, int mode);
  void OnValueChanged(QORDlgObject* control, int mode);
  void OnPowerOfTwoChanged(QORDlgSpinner* spinner, int mode);
  void OnOverrideChanged(QORDlgCheckButton* button);
  void ShowOverrideState(QORDlgCheckButton* button);
  void StoreValue(const QORString& parameter, const QORString& value, int mode);
  static void ShowValue(QORDlgObject* control, const QORString& parameter,
                        const VisQualityParameterData& data);

  QORDlgFrame* _paramFrame = nullptr;
  QORDlgContainer* _container = nullptr;
  std::vector<QORDlgObject*> _staticControls;
  std::vector<QORDlgObject*> _dynamicControls;
  std::vector<QORDlgCheckButton*> _overrideButtons;
  VisQualityParameterData _staticData;
  VisQualityParameterData _dynamicData;
  std::vector<QORString> _overrideList;
  int _staticMode = 1;
  int _dynamicMode = 2;
};

// Fills one tab of the quality management: the override lock, the GPU
// override frame named name for mode, the user presets' lock and the user
// preset frame "UserPresetMgtFr". With grid false the four are left to the
// frame's form attachments instead of grid cells.
void BuildQualityPage(QORDlgFrame* frame, const char* name, int mode, bool grid = true);

// The quality management of the Performances page: a rasterizer tab and a
// ray-tracing tab, the one shown last selected.
class VisQualityManagementFrame : public QORDlgFrame {
 public:
  VisQualityManagementFrame(QORDlgObject* parent, const char* name);
  std::string GetResourceName(int depth) const override;
  // Refreshes the sub-frames it references (it keeps none).
  void RefreshPages();

 private:
  class VisQualityUserPresetFrame* _userPresetFrame = nullptr;
  VisQualityGPUOverrideFrame* _gpuOverrideFrame = nullptr;
};
