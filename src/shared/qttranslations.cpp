/*
 * Loads Qt's own translations into the application and sets the default locale. At most one
 * translator is held, in the static behind installed(), and install() replaces it. The locale
 * functions do not touch it.
 */
#include "shared/qttranslations.h"

#include "shared/modtessaly.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace QtTranslations {

namespace {
std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

bool install(const QString &languageCode)
{
    // The old translator goes first, so Qt's built-in English shows both for "en" and after a
    // failed load.
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    const QString code = languageCode.trimmed().toLower();
    // Qt's texts are English; an unknown or missing code gives the German
    // installation, as the program's own texts fall back to German.
    const QString language = code.isEmpty() ? QStringLiteral("de") : code;
    if (language == QStringLiteral("en"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application does not take ownership; installed() keeps the translator alive while it is
    // in use.
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

bool installForInstallation()
{
    return install(modGlobalFunction::GetCurrentLocalization());
}

QLocale localeFor(const QString &languageCode, const QLocale &system)
{
    if (system.language() != QLocale::C)
        return system;
    // Codes other than "EN", the empty one included, give German.
    const bool english = languageCode.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0;
    return english ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                   : QLocale(QLocale::German, QLocale::Germany);
}

void applyLocale(const QString &languageCode, const QLocale &system)
{
    QLocale::setDefault(localeFor(languageCode, system));
}

void applyLocaleForInstallation()
{
    applyLocale(modGlobalFunction::GetCurrentLocalization());
}

} // namespace QtTranslations
