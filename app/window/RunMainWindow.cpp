#include "app/window/RunMainWindow.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>

#include "app/desk/MainUnit.h"
#include "app/window/FirstPaintProbe.h"
#include "app/window/MainWindow.h"
#include "app/window/QtMainView.h"
#include "app/window/Translations.h"
#include "serial/MyCPort.h"

namespace {

// The serial port's event monitor reaches the main thread through the event loop; it never waits
// there itself, so a busy main thread cannot block the line.
class TSerialDispatchHook {
 public:
  TSerialDispatchHook() {
    TCustomComPort::SetDefaultMainThreadDispatch([](std::function<void()> work) {
      QCoreApplication* app = QCoreApplication::instance();
      if (!app) {
        work();
        return;
      }
      QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    });
  }
  ~TSerialDispatchHook() { TCustomComPort::SetDefaultMainThreadDispatch(nullptr); }
};

}  // namespace

int RunMainWindow(int argc, char** argv, const TStartOptions& options) {
  // The window follows the screen's scale factor as the desktop reports it, fractions included
  // (125 %, 150 %), instead of rounding it to a whole number.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  InstallBulgarianTranslations(app);
  // The application's name, not its display name: Qt would append a display name to every
  // window title.
  QApplication::setApplicationName(QStringLiteral("Сторниране на касова бележка"));
  TSerialDispatchHook serialHook;
  TQtMainView view;
  int status = 0;
  {
    TMainForm form(view, options);
    view.SetForm(&form);
    form.FormCreate();
    FirstPaintProbe probe(view.Window());
    view.Window().show();
    status = QApplication::exec();
    view.WaitForAction();
    view.SetForm(nullptr);
  }
  return status;
}
