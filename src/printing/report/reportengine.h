#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The report engine's operations as the print engine drives them: fields
// and variables, a job started with its progress box, page and row calls,
// the preview and the designer. Results are the engine's codes below.
class ReportEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static constexpr int ObjectList = 2;
    static constexpr int ObjectCard = 3;
    static constexpr int ToPreview = 512;
    static constexpr int OutputsOption = 47;
    static constexpr int CallAgain = -998; // also: page full
    static constexpr int UserAbort = -99;
    static constexpr int NoPrinter = -11;
    static constexpr int NoDefaultPrinter = -15;

    // 0 German, 1 English.
    virtual void setLanguage(int language) { m_language = language; }
    int language() const { return m_language; }

    virtual int declareField(const QString &name, const QString &value, quint32 code) = 0;
    virtual int declareVariable(const QString &name, const QString &value, quint32 code) = 0;
    virtual int beginFields() = 0;
    virtual int beginVariables() = 0;
    virtual int designer(QWidget *owner, const QString &title, int objectType,
                         const QString &templatePath) = 0;
    virtual int print() = 0;
    virtual int printFields() = 0;
    virtual int fieldsEnd() = 0;
    virtual int printEnd(int flags) = 0;
    virtual int previewDelete(const QString &templatePath, const QString &previewFolder) = 0;
    virtual int preview(const QString &templatePath, const QString &previewFolder,
                        QWidget *owner) = 0;
    virtual int progressText(const QString &text, int percent) = 0;
    virtual int printWithBoxStart(int objectType, const QString &templatePath, int options,
                                  int boxType, QWidget *owner, const QString &boxTitle) = 0;
    virtual int setStringOption(int option, const QString &value) = 0;
    virtual int prohibitAction(int menuItem) = 0;

    // Why the last call failed, where the engine knows more than its code.
    QString lastError() const { return m_lastError; }

protected:
    QString m_lastError;

private:
    int m_language = 0;
};
