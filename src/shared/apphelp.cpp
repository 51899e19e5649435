/*
 * Finds the HTML help page for a window and hands it to the desktop to open. openPage() splits off
 * the part after "#", looks for the file in the folder languageFolder() chooses, and either
 * reports a failure through tell() or passes a file URL to DesktopOpen. installKey() only ties F1
 * to that same path, so failures from the key and from direct calls are logged and shown alike.
 */
#include "shared/apphelp.h"

#include "errlog/krondel.h"
#include "platform/appfolders.h"
#include "platform/desktopopen.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

namespace AppHelp {

QString languageFolder(const QString &languageCode)
{
    // Case does not matter, so "en" and "EN" both match. Any other code, an empty one included,
    // gives the "/de" folder.
    const bool english = languageCode.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0;
    return AppFolders::helpFolder() + (english ? QStringLiteral("/en") : QStringLiteral("/de"));
}

QString languageFolder()
{
    return languageFolder(modGlobalFunction::GetCurrentLocalization());
}

namespace {

// Logs the failure with the page's path, in the program's language, and
// tells the user where the page was looked for.
void tell(qint32 number, const QString &userText, const QString &path, const QString &module,
          const QString &procedure, QWidget *parent)
{
    // The log keeps the path with Qt's forward slashes, while the message shows it with the
    // platform's own separators.
    Krondel::logError(number, userText + QLatin1Char(' ') + path, module, QStringLiteral("Sub"),
                      procedure);
    Services::messages().show(MessageService::join({userText, QDir::toNativeSeparators(path)}),
                              MessageService::Icon::Information, MessageService::Buttons::Ok,
                              MessageService::defaultTitle(), parent);
}

} // namespace

bool openPage(const QString &page, const QString &module, const QString &procedure, QWidget *parent)
{
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    // For "Einstieg.html#Step4" hash is 13, so file is "Einstieg.html" and the fragment set below
    // is "Step4". Without a "#" the whole name is the file.
    const QString file = hash < 0 ? page : page.left(hash);
    const QString path = QDir(languageFolder()).filePath(file);
    // activeWindow() belongs to QApplication, so the cast first makes sure a widget application is
    // running. parent can still be null afterwards.
    if (!parent && qobject_cast<QApplication *>(QCoreApplication::instance()))
        parent = QApplication::activeWindow();

    // Only a page inside the help folder: a name never leads elsewhere.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
        !QFileInfo(path).isFile()) {
        tell(53,
             GetString(9180, QStringLiteral("Die Hilfeseite zu diesem Fenster wurde nicht "
                                            "gefunden:")),
             path, module, procedure, parent);
        return false;
    }
    // fromLocalFile() takes a "#" as part of the file name, so the fragment has to be set
    // separately.
    QUrl url = QUrl::fromLocalFile(path);
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    // Also told when the desktop found no browser for the page, which it
    // knows only after its opener ran.
    QPointer<QWidget> owner(parent);
    // Captures copies, because the callback can run after this function has returned. The QPointer
    // turns null if the parent window is gone by then.
    const auto notOpened = [path, module, procedure, owner] {
        tell(5,
             GetString(9181, QStringLiteral("Die Hilfeseite konnte nicht im Browser "
                                            "geöffnet werden:")),
             path, module, procedure, owner.data());
    };
    return DesktopOpen::openOrTell(url, notOpened);
}

void installKey(QWidget *window, const QString &page, const QString &module)
{
    // The window owns the shortcut, so the key goes away together with it.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(key, &QShortcut::activated, window, [window, page, module] {
        openPage(page, module, QStringLiteral("Form_KeyUp"), window);
    });
}

} // namespace AppHelp
