// What every option frame of the options pages shares: the settings
// component it writes through (created by name, released with the frame),
// the options header frame whose container holds its widgets, locks built
// from the settings' information or from a repository setting, callback
// registration, and the widget-state helpers (states 0x40000 checked and
// 0x80000 unchecked, sensitivity 8 sensitive and 16 insensitive).
//
// A frame whose component cannot be made (or, when it asks, whose internal
// interface does not answer) builds no widgets; every widget pointer stays
// null and every set operation and callback tests it first.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "QORDialog.h"
#include "QORDlgOptionWidgets.h"
#include "QORIVizVisualizationSettingAtt.h"
#include "VelmoVisualizationSettingAtt.h"

class QORVisOptionFrame : public QORDlgFrame {
 public:
  static constexpr int kChecked = 0x40000;
  static constexpr int kUnchecked = 0x80000;
  static constexpr int kSensitive = 8;
  static constexpr int kInsensitive = 16;

  ~QORVisOptionFrame() override;

  // The frame's settings component; null when it could not be made. No
  // reference is added.
  VelmoVisualizationSettingAtt* GetSettingCtrl() const { return settingCtrl.get(); }
  // The container of the frame's widgets; null when none was built.
  QORDlgFrame* GetOptionsContainer() const { return _container; }

  // Sensitivity a lock imposes: 8 when the lock is missing.
  static int LockSensitivity(const QORDlgLock* lock) {
    return lock ? lock->GetAssociatedDialogSensitivity() : kSensitive;
  }
  // 8 or 16 onto a widget; a null widget is skipped.
  static void SetSensitivity(QORDlgObject* widget, int sensitivity);
  // kChecked or kUnchecked; notify 1 also sends the widget's notification.
  static void SetButtonState(QORDlgCheckButton* button, int state, int notify);
  static void SetButtonState(QORDlgRadioButton* button, int state, int notify);
  static bool IsChecked(const QORDlgCheckButton* button) { return button && button->GetState(); }
  static bool IsChecked(const QORDlgRadioButton* button) { return button && button->GetState(); }
  // -1 or 0.
  static VARIANT_BOOL ToVariantBool(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }
  // The number a float editor shows (0 for a text that is not one), and
  // showing one.
  static double GetEditorValue(const QORDlgEditor* editor);
  static void SetEditorValue(QORDlgEditor* editor, double value);

 protected:
  using InfoGetter = HRESULT (QORIVizVisualizationSettingAtt::*)(QORSettingInfo&);
  using Handler = std::function<void(QORDlgObject* sender, int datum)>;

  QORVisOptionFrame(QORDlgObject* parent, const char* name, int style);

  // Makes the settings component and, with queryInternal, its internal
  // interface (kept until ReleaseInternal). False when the frame must stay
  // empty.
  bool CreateSettingCtrl(bool queryInternal);
  void ReleaseInternal() { _internal.reset(); }
  QORIVizVisualizationSettingAtt* GetInternal() const { return _internal.get(); }

  // The options header frame at (0, 0) with column 0 resizable; gives its
  // container (null when missing, and then no widget is built).
  QORDlgFrame* BuildHeader(const char* headerName);

  // Places a widget at (row, column) of its container; null is skipped.
  template <class W>
  static W* Place(W* widget, int row, int column, int attachment = 30, int width = 1, int height = 1) {
    if (widget) widget->SetGridConstraints(row, column, width, height, attachment);
    return widget;
  }
  // Widgets titled from the frame's catalog, keyed by their name.
  QORDlgCheckButton* MakeCheckButton(QORDlgObject* parent, const char* name);
  QORDlgRadioButton* MakeRadioButton(QORDlgObject* parent, const char* name);
  QORDlgLabel* MakeLabel(QORDlgObject* parent, const char* name);
  QORDlgSpinner* MakeSpinner(QORDlgObject* parent, const char* name, double min, double max, int steps,
                             const char* format, int textWidth, double value);
  QORDlgSlider* MakeSlider(QORDlgObject* parent, const char* name, double min, double max, int steps,
                           int decimals, double value);
  QORDlgCombo* MakeCombo(QORDlgObject* parent, const char* name);
  QORDlgEditor* MakeFloatEditor(QORDlgObject* parent, const char* name, double value);
  QORDlgFrame* MakeSubFrame(QORDlgObject* parent, const char* name, int style);
  // A holder frame (style 0xC0000) named holderName with a colour combo made
  // with (255, 255, 255, 0, extra) and filled; the holder comes back through
  // holder.
  static QORVisComboColor* MakeColorCombo(QORDlgObject* parent, const char* holderName, int extra,
                                          QORDlgFrame*& holder);

  // A lock from the information of the settings read through the internal
  // interface, in their order; null when the internal interface is missing
  // or a read fails.
  QORDlgLock* MakeInfoLock(QORDlgObject* parent, const char* name, std::initializer_list<InfoGetter> getters);
  // A lock of a setting of the visualization repository.
  QORDlgLock* MakeRepositoryLock(QORDlgObject* parent, const char* name, const char* setting);
  // Registers widgets with a lock (nulls skipped; nothing without a lock).
  static void Guard(QORDlgLock* lock, std::initializer_list<QORDlgObject*> widgets);

  // Runs handler with (sender, datum) on the widget's change notification.
  void AddAnalyseNotificationCB(QORDlgObject* widget, Handler handler, int datum = 0);

  VelmoVisualizationSettingAtt_var settingCtrl;

 private:
  void Title(QORDlgObject* widget);
  QORVar<QORIVizVisualizationSettingAtt, &IID_QORIVizVisualizationSettingAtt> _internal;
  QORDlgFrame* _container = nullptr;
};
