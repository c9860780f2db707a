#include "app/qt/RunMainWindow.h"

#include <QApplication>

#include "app/MainUnit.h"
#include "app/qt/MainWindow.h"
#include "app/qt/QtMainView.h"

int RunMainWindow(int argc, char** argv, const TStartOptions& options) {
  QApplication app(argc, argv);
  // The application's name, not its display name: Qt would append a display name to every
  // window title.
  QApplication::setApplicationName(QStringLiteral("Сторниране на касова бележка"));
  TQtMainView view;
  int status = 0;
  {
    TMainForm form(view, options);
    view.SetForm(&form);
    form.FormCreate();
    view.Window().show();
    status = QApplication::exec();
    view.WaitForAction();
    view.SetForm(nullptr);
  }
  return status;
}
