#pragma once
// The numbered string table in four languages. Base ids 1000-1999 hold the
// English texts; German, Spanish and Italian sit 1000, 2000 and 3000 higher.
// The chosen language's offset lives in AppState::LangOffset.
#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

inline constexpr qint16 OffsetEnglish = 0;
inline constexpr qint16 OffsetGerman = 1000;
inline constexpr qint16 OffsetSpanish = 2000;
inline constexpr qint16 OffsetItalian = 3000;

class StringTable
{
public:
    // The table compiled into the program.
    static const StringTable &builtIn();
    // Reads the tab-separated table format of resources/strings.tsv.
    static StringTable parse(const QString &tsv);

    std::optional<QString> text(int number) const;
    int size() const { return int(m_texts.size()); }

private:
    QHash<int, QString> m_texts;
};

// Raised by ResText for a number that has no text.
class MissingTextError : public std::runtime_error
{
public:
    explicit MissingTextError(int number);
    int number() const { return m_number; }

private:
    int m_number;
};

// The text numbered id + LangOffset, the sum taken as a 16-bit integer.
// Throws MissingTextError when the table has no such number.
QString ResText(qint16 id);
