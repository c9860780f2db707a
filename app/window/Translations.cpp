/*
 * Loads Qt's Bulgarian qtbase catalogue and supplies captions for the standard buttons.
 * StandardButtonCaption looks up Qt's own source text in the QPlatformTheme context. When the
 * lookup returns that text unchanged, it uses the program's own caption.
 */
#include "app/window/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/windowlogic/DialogTexts.h"

namespace {

// Qt's own text of each standard button, as its translations know it.
const char* QtSourceOf(TMsgDlgBtn kind) {
  switch (kind) {
    case TMsgDlgBtn::mbYes:
      return "&Yes";
    case TMsgDlgBtn::mbNo:
      return "&No";
    case TMsgDlgBtn::mbOK:
      return "OK";
    case TMsgDlgBtn::mbCancel:
      return "Cancel";
  }
  return "Cancel";
}

}  // namespace

bool InstallBulgarianTranslations(QCoreApplication& app) {
  // The translator is parented to app, which owns it once loaded; a failed load deletes it here.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Bulgarian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

QString StandardButtonCaption(TMsgDlgBtn kind) {
  const char* source = QtSourceOf(kind);
  const QString translated = QCoreApplication::translate("QPlatformTheme", source);
  if (translated != QLatin1String(source)) return translated;
  return QString::fromUtf8(StandardButtonText(kind).c_str());
}
