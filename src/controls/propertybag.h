#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QPixmap;

// The design-time settings a host form keeps for each control placed on it:
// one value per key, keys compared without regard to case, entries in the
// order they were first written. A value equal to the default given when
// writing is not stored, so reading it back gives the reading default.
class PropertyBag
{
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const;
    void WriteProperty(const QString &name, const QVariant &value,
                       const QVariant &defaultValue = {});

    // A stored picture: a QPixmap, a QImage or encoded image bytes; the
    // empty text is the empty picture. False when the value is no picture.
    static bool toPicture(const QVariant &value, QPixmap &picture);

    bool contains(const QString &name) const;
    QStringList keys() const;
    int count() const { return int(m_entries.size()); }

private:
    qsizetype indexOf(const QString &name) const;

    QList<QPair<QString, QVariant>> m_entries;
};
