#include "QORDlgLook.h"

namespace {
int dialogLookLevel = 2;
int p1LookLevel = 2;
}  // namespace

int GetDialogLook(void*) { return dialogLookLevel; }
int P1LookLevel() { return p1LookLevel; }

void QORDlgSetLookLevelsForTest(int dialogLook, int p1Look) {
  dialogLookLevel = dialogLook;
  p1LookLevel = p1Look;
}

void QORDlgGetSystemColor(int index, int& red, int& green, int& blue) {
  // The classic scheme's button face; the other entries are not needed here.
  const int value = index == 15 ? 240 : 0;
  red = green = blue = value;
}

namespace {
int visLookLevel = 2;
}  // namespace

int GetVisLook() { return visLookLevel; }
void QORDlgSetVisLookForTest(int level) { visLookLevel = level; }
