// storno.exe: the commands, or the native window when no command is given.
#include "app/StornoMain.h"
#include "app/win32/RunWin32Window.h"

int main(int argc, char** argv) {
  return StornoMain(argc, argv, RunWin32Window);
}
