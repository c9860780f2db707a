/*
 * Starts the program by passing RunMainWindow to StornoMain.
 */
#include "app/StornoMain.h"
#include "app/window/RunMainWindow.h"

int main(int argc, char** argv) {
  return StornoMain(argc, argv, RunMainWindow);
}
