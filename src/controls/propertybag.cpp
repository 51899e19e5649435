/*
 * Stores named settings in a list and leaves out those that equal their default. Reading, writing
 * and lookup all go through indexOf, which ignores case, so a name occurs at most once. Writing
 * relies on equalsDefault to decide between storing and removing, and toPicture turns a stored
 * value back into a pixmap.
 */
#include "controls/propertybag.h"

#include <QImage>
#include <QPixmap>

namespace {
bool isPicture(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QPixmap || v.metaType().id() == QMetaType::QImage;
}

// Expects a value that passed isPicture; anything that is not a pixmap is read as an image.
bool pictureIsNull(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QPixmap)
        return v.value<QPixmap>().isNull();
    return v.value<QImage>().isNull();
}

// A picture equals an empty default only when it holds nothing; other values
// must match in type and content.
bool equalsDefault(const QVariant &value, const QVariant &defaultValue)
{
    if (isPicture(value))
        return pictureIsNull(value) &&
               (!defaultValue.isValid() || defaultValue.toString().isEmpty());
    if (!value.isValid())
        return !defaultValue.isValid() || defaultValue.toString().isEmpty();
    // The type is compared as well because QVariant finds an int 1 equal to a double 1.0; such a
    // value is stored.
    return value.metaType() == defaultValue.metaType() && value == defaultValue;
}
} // namespace

qsizetype PropertyBag::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? defaultValue : m_entries.at(i).second;
}

// Writing the default removes an existing entry. An overwritten entry keeps its place and the
// spelling of its first key.
void PropertyBag::WriteProperty(const QString &name, const QVariant &value,
                                const QVariant &defaultValue)
{
    const qsizetype i = indexOf(name);
    if (equalsDefault(value, defaultValue)) {
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    if (i >= 0)
        m_entries[i].second = value;
    else
        m_entries.append({name, value});
}

bool PropertyBag::contains(const QString &name) const
{
    return indexOf(name) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto &e : m_entries)
        out << e.first;
    return out;
}

// On false the caller's picture is left unchanged.
bool PropertyBag::toPicture(const QVariant &value, QPixmap &picture)
{
    switch (value.metaType().id()) {
    case QMetaType::QPixmap:
        picture = value.value<QPixmap>();
        return true;
    case QMetaType::QImage:
        picture = QPixmap::fromImage(value.value<QImage>());
        return true;
    case QMetaType::QByteArray: {
        // Decoded into a local pixmap first, so that bad bytes do not touch the caller's picture.
        QPixmap p;
        if (!p.loadFromData(value.toByteArray()))
            return false;
        picture = p;
        return true;
    }
    case QMetaType::QString:
        if (!value.toString().isEmpty())
            return false;
        picture = QPixmap();
        return true;
    default:
        // A value that was never set counts as the empty picture; other types are refused.
        if (!value.isValid()) {
            picture = QPixmap();
            return true;
        }
        return false;
    }
}
