#pragma once
// The fields a dataset declares: the engine's column, its kind and, for text,
// the size a value is cut to when assigned through that dataset.
#include <QList>
#include <QString>

// Integer: a whole number the program writes itself (no counter).
enum class FieldKind { Text, AutoInc, DateTime, Integer };

struct FieldDef {
    FieldDef() = default;
    FieldDef(QString name_, FieldKind kind_ = FieldKind::Text, int size_ = 0, QString title_ = {},
             int displayWidth_ = 0)
        : name(std::move(name_)), kind(kind_), size(size_), title(std::move(title_)), displayWidth(displayWidth_)
    {
    }
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;          // characters, text fields only
    QString title;         // grid column title; the name when empty
    int displayWidth = 0;  // grid column width in average characters; the size when 0
};

// A text cut to `size` characters, as a field of that size cuts what is
// assigned to it, without splitting a surrogate pair; 0: not cut.
inline QString cutToSize(const QString& s, int size)
{
    if (size <= 0 || s.size() <= size)
        return s;
    int n = size;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}
