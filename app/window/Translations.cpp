#include "app/window/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

struct TCaption {
  const char* source;  // Qt's own text, as its translations know it
  const char* own;     // ours, when no translation has it
};

TCaption CaptionOf(TMsgDlgBtn kind) {
  switch (kind) {
    case TMsgDlgBtn::mbYes:
      return {"&Yes", "&Да"};
    case TMsgDlgBtn::mbNo:
      return {"&No", "&Не"};
    case TMsgDlgBtn::mbOK:
      return {"OK", "Добре"};
    case TMsgDlgBtn::mbCancel:
      return {"Cancel", "Отказ"};
  }
  return {"Cancel", "Отказ"};
}

}  // namespace

bool InstallBulgarianTranslations(QCoreApplication& app) {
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
  const TCaption caption = CaptionOf(kind);
  const QString translated = QCoreApplication::translate("QPlatformTheme", caption.source);
  if (translated != QLatin1String(caption.source)) return translated;
  return QString::fromUtf8(caption.own);
}
