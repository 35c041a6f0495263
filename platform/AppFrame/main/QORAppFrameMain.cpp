// The process entry of framework programs: runs the application object that
// the program made at static initialisation.
#include "QORInteractiveApplication.h"

int main(int argc, char** argv) {
  QORInteractiveApplication* application = QORInteractiveApplication::GetApplication();
  if (!application) return 1;
  return application->Main(argc, argv);
}
