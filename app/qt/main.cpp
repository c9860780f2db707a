/*
 * Qt entry point: StornoMain handles the command line, then calls RunMainWindow for the window.
 */
#include "app/StornoMain.h"
#include "app/qt/RunMainWindow.h"

int main(int argc, char** argv) { return StornoMain(argc, argv, RunMainWindow); }
