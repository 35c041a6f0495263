// The Linetype page frame: the 63 line types as numbered sample lines under
// the administrator lock of the linetype setting. Clicking a sample opens
// the linetype chooser panel for its line type, and from there the 1D
// pattern editor panel. As the standard editor of line-type values it is
// also a component answering QORIStandardUserFrame; the dialog tree owns it,
// and what holders of that interface keep is the frame's link (a counted
// component of late type "QORLinetypeToolsFrame"), which the frame cuts when
// it goes.
#pragma once

#include <cstdint>
#include <string>

#include "QOR2DViewer.h"
#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QORIStandardUIObject.h"

class QORLinetypeEditorPanel;
class QORLinetypeToolsFrame;

// The counted face of a Linetype frame: answers QORIStandardUserFrame (its
// tie reaches the frame through GetFrame) and lives as long as its holders;
// GetFrame is null once the frame is gone.
class QORLinetypeToolsFrameLink : public QORBaseUnknown {
 public:
  explicit QORLinetypeToolsFrameLink(QORLinetypeToolsFrame* frame);
  QORLinetypeToolsFrame* GetFrame() const { return frame_; }
  void Detach() { frame_ = nullptr; }

 protected:
  ~QORLinetypeToolsFrameLink() override;

 private:
  QORLinetypeToolsFrame* frame_;
};
class QORMonoDimEditorPanel;
class QORVizDisplayContext;

class QORLinetypeToolsFrame : public QORDlgFrame, public QORBaseUnknown {
 public:
  static constexpr int LineTypeCount = 63;
  static const char* ClassName() { return "QORLinetypeToolsFrame"; }

  // mode 0: the options page, with the lock on the linetype repository's
  // setting "Linetype"; mode 1: the standard editor, without lock.
  QORLinetypeToolsFrame(QORDlgObject* parent, const char* name, int style, int mode);
  ~QORLinetypeToolsFrame() override;

  // QORIStandardUserFrame comes from the frame's link, with a reference on
  // the link; other interfaces as for any component.
  HRESULT QueryInterface(const IID& iid, void** ppv) override;

  // The sample rows of line types 1 to 63 (text then line per row) with
  // their looks, as the page and the styled line-type viewer draw them.
  static void BuildRows(QOR2DRep& rows);

  // Standard-editor mode: the user-interface object of the standard being
  // edited (a reference is kept) and the standard's name. E_FAIL for a null
  // object or name (nothing changes). Takes the viewer's display context;
  // with one, every row text loses its lowest attribute bit and the texts of
  // line types that context hides turn to colour 247.
  HRESULT SetStandardUIObject(QORIStandardUIObject* object, const char* name);
  // Writes the viewer's line types into the standard under its name, then
  // notifies the user-interface object; the write's result. E_FAIL without a
  // standard object, a name or a viewer.
  HRESULT ApplyToStandard();
  // Sets the lowest attribute bit of the whole rows' representation.
  void MarkRows();

  QOR2DViewer* GetViewer() const { return viewer_; }
  QORManipulator& GetManipulator() { return manipulator_; }
  const QOR2DRep& GetRows() const { return rows_; }
  QORDlgLock* GetLock() const { return lock_; }
  uint16_t GetSelectedLineType() const { return selected_; }
  // The open panels; null when closed.
  QORLinetypeEditorPanel* GetChooserPanel() const { return chooser_; }
  QORMonoDimEditorPanel* GetMonoDimPanel() const { return monoDim_; }

 private:
  void OnSampleClick(int subElement);
  void OnMonoDimRequest();
  void OnLockChange();

  QORDlgLock* lock_ = nullptr;
  QOR2DViewer* viewer_ = nullptr;
  QOR2DRep rows_;
  QORManipulator manipulator_{"LineManipulator", &rows_};
  QORLinetypeEditorPanel* chooser_ = nullptr;
  QORMonoDimEditorPanel* monoDim_ = nullptr;
  uint16_t selected_ = 0;
  QORIStandardUIObject* standard_ = nullptr;  // one reference
  std::string standardName_;
  QORVizDisplayContext* context_ = nullptr;
  QORLinetypeToolsFrameLink* link_ = nullptr;  // one reference
};
