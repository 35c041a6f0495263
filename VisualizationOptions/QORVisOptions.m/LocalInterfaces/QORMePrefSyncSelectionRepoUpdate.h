// Sync command of the selection preferences: pushes changed highlight
// colours, modes and hidden-object highlighting into the open viewers.
#pragma once

#include <array>

#include "QORMePrefSyncRepoUpdate.h"

class QORMePrefSyncSelectionRepoUpdate : public QORMePrefSyncRepoUpdate {
 public:
  QORMePrefSyncSelectionRepoUpdate();
  void TakeSnapshot() override;
  void ApplyToViewers() override;

 protected:
  ~QORMePrefSyncSelectionRepoUpdate() override;

 private:
  using RGB = std::array<unsigned int, 3>;
  struct Values {
    int highlightMode = 0;
    RGB selectedElement{}, selectedEdge{};
    int preHighlightMode = 0;
    RGB preselectedElement{};
    int preselectedElementLinetype = 0;
    RGB advancedSelectedElement{}, advancedPreselectedElement{};
    unsigned char highlightActivation = 0;
    unsigned char hiddenHighlightActivation = 0;
    unsigned char hiddenPreHighlightActivation = 0;
    unsigned char tightReframeModeActivation = 0;
  };
  static Values Read();

  Values _snapshot;
};
