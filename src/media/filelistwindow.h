#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

// A window that lists files with their reasons, read-only and scrolling,
// under a short heading: however many files a run names, the user sees each
// of them, and the window stays within the screen (a message box grows with
// its text past the screen's edge).
class FileListWindow : public QDialog
{
    Q_OBJECT

public:
    // The list has one line each; a file's reason follows it on the next
    // line, indented by four spaces. F1 opens helpPage (a page of the help,
    // with its anchor).
    FileListWindow(const QString &title, const QString &heading, const QString &list,
                   const QString &helpPage, QWidget *owner = nullptr);

    // Shows window without blocking, in front; it ends when it is closed.
    static void showWindow(FileListWindow *window);

    QLabel *lblHeading = nullptr;
    QTextEdit *txtList = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_helpPage;
};
