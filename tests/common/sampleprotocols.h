/*
 * protocol(seed) seeds one generator and draws from it a language index, a header, one to seven
 * random parts and a summary. Every helper in Detail draws from that same generator, so the order
 * of the calls fixes the text, and the same seed gives the same bytes. By the title list, index 0
 * is English, 1 German, 2 Spanish and 3 Italian. Line ends become CR LF only at the end, just
 * before encoding. unstorableText searches for a byte that ProtocolFormat::encode flags as
 * unstorable.
 */
#pragma once
// Protocols as a controller prints them, made up from a seed: headers, tables
// of measurements, notes in German, Spanish and Italian, units, long lines,
// separators, tabs and page breaks, in the working file's form (Windows-1252,
// lines ended by CR LF). Each seed gives another mix, so a few hundred seeds
// cover what real protocols hold.
#include "documents/cp1252.h"
#include "documents/protocolformat.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace SampleProtocols {

namespace Detail {
inline QString pick(QRandomGenerator &random, const QStringList &choices)
{
    return choices.at(random.bounded(int(choices.size())));
}

// The whole part is drawn from 1 to whole - 1. The fraction is drawn from 0 to 10 * decimals - 1
// and padded with zeros to decimals digits, so 3 decimals and a draw of 7 give "007", and with a
// comma for point "4,007".
inline QString number(QRandomGenerator &random, int whole, int decimals, QChar point)
{
    QString text = QString::number(random.bounded(1, whole));
    if (decimals > 0)
        text += point + QString::number(random.bounded(0, 10 * decimals)).rightJustified(decimals, '0');
    return text;
}

inline QString header(QRandomGenerator &random, int language)
{
    const QStringList titles { "WELD PROTOCOL", "SCHWEISSPROTOKOLL", "PROTOCOLO DE SOLDADURA",
        "PROTOCOLLO DI SALDATURA" };
    const QStringList operators { "M. Keller", "J. Müller", "Ö. Öztürk", "F. Peña", "Niccolò Bàrberi", "José Ibáñez",
        "Jürgen Größ", "Ana Muñoz", "Lucía Gómez" };
    const QStringList companies { "Stahlbau Lüdenscheid GmbH", "Talleres Ibéricos S.A.",
        "Carpenteria Metallica Forlì S.r.l.", "Rohrleitungsbau Süd", "Construcciones Metálicas Begoña" };
    // The title is followed by 2 to 29 spaces before the controller name, so headers vary in
    // width.
    QString text = titles.at(language) + QString(random.bounded(2, 30), ' ') + "Controller QS-"
        + QString::number(random.bounded(100, 999)) + "\n";
    text += pick(random, companies) + "\n";
    text += QStringLiteral("Serial no. %1        Program %2 \"%3\"\n")
                .arg(random.bounded(10000, 99999))
                .arg(random.bounded(1, 99))
                .arg(pick(random, { "Flange 80x6", "Rohr Ø 114,3", "Brida DN50", "Flangia 3/4\"" }));
    // Each date and time field is padded with zeros to two digits. Day and month are drawn only
    // from 01 to 28 and 01 to 12.
    text += QStringLiteral("Date %1.%2.20%3   %4:%5:%6   Operator: %7\n")
                .arg(random.bounded(1, 29), 2, 10, QChar('0'))
                .arg(random.bounded(1, 13), 2, 10, QChar('0'))
                .arg(random.bounded(0, 40), 2, 10, QChar('0'))
                .arg(random.bounded(0, 24), 2, 10, QChar('0'))
                .arg(random.bounded(0, 60), 2, 10, QChar('0'))
                .arg(random.bounded(0, 60), 2, 10, QChar('0'))
                .arg(pick(random, operators));
    return text;
}

inline QString table(QRandomGenerator &random, int language)
{
    const QStringList headings {
        "No.  Time      Current  Voltage  Time    Energy  Result",
        "Nr.  Zeit      Strom    Spannung Zeit    Energie Ergebnis",
        "N.º  Hora      Corriente Tensión Tiempo  Energía Resultado",
        "N.   Ora       Corrente Tensione Tempo   Energia Esito",
    };
    const QStringList results { "OK", "i.O.", "n.i.O.", "HIGH", "LOW", "correcto", "fallo", "ok", "ERR" };
    // English tables use a decimal point; the German, Spanish and Italian ones use a comma.
    const QChar point = language == 0 ? '.' : ',';
    // The rule is 40 to 89 characters long. It is made of '=' for one draw in three and of '-'
    // otherwise.
    const QString rule(random.bounded(40, 90), random.bounded(3) == 0 ? '=' : '-');
    QString text = rule + "\n" + headings.at(language) + "\n" + rule + "\n";
    const int rows = random.bounded(1, 60);
    // One table in six separates its columns with tabs instead of two spaces.
    const bool tabs = random.bounded(6) == 0;
    const QString gap = tabs ? "\t" : "  ";
    for (int row = 1; row <= rows; ++row) {
        text += QString::number(row).rightJustified(3) + gap
            + QStringLiteral("%1:%2:%3")
                  .arg(random.bounded(0, 24), 2, 10, QChar('0'))
                  .arg(random.bounded(0, 60), 2, 10, QChar('0'))
                  .arg(random.bounded(0, 60), 2, 10, QChar('0'))
            + gap + number(random, 400, 0, point).rightJustified(3) + " A" + gap
            + number(random, 40, 1, point).rightJustified(4) + " V" + gap + number(random, 5, 2, point) + " s" + gap
            + number(random, 20, 1, point).rightJustified(4) + " kJ" + gap + pick(random, results) + "\n";
    }
    text += rule + "\n";
    return text;
}

inline QString note(QRandomGenerator &random, int language)
{
    // Indexed by language like the titles. The notes use characters beyond ASCII that Windows-1252
    // holds, such as °, ±, µ, ², €, „ and the dashes.
    const QStringList notes[4] = {
        { "Seam checked visually, no pores found.", "Preheat to 150 °C, interpass max. 250 °C.",
            "Wall thickness 12 mm ± 0.5 mm, coating 80 µm.", "Cross-section 2.5 mm², wire Ø 1.2 mm.",
            "Operator remark: gas flow 15 l/min; check nozzle." },
        { "Naht geprüft, keine Poren; Wärmeeinbringung i.O.", "Vorwärmen auf 150 °C, Zwischenlage max. 250 °C.",
            "Wanddicke 12 mm ± 0,5 mm, Schichtdicke 80 µm.", "Größe der Schweißlinse außerhalb der Toleranz!",
            "Prüfer: Jürgen Weiß – Übergabe an Qualitätssicherung.", "„Naht 3“ nachgeschweißt… Kosten 12,50 €." },
        { "¿Soldadura correcta? Sí, sin poros.", "Precalentar a 150 °C; temperatura máx. 250 °C.",
            "Espesor 12 mm ± 0,5 mm, recubrimiento 80 µm.", "¡Atención! Corriente fuera de tolerancia.",
            "Observación del señor Núñez: revisar boquilla.", "Coste por soldadura: 3,20 € — “aprobado”." },
        { "Saldatura verificata, nessuna porosità.", "Preriscaldare a 150 °C, interpass max. 250 °C.",
            "Spessore 12 mm ± 0,5 mm, rivestimento 80 µm.", "Perché la corrente è più alta? Verificare.",
            "Nota dell'operatore: l'ugello è già stato sostituito." },
    };
    return pick(random, notes[language]) + "\n";
}

inline QString longLine(QRandomGenerator &random, int language)
{
    QString line;
    const int length = random.bounded(100, 400);
    // Whole notes without their newline are joined by spaces until the line reaches the drawn
    // length of 100 to 399. left then cuts it to exactly that length, often in the middle of a
    // word.
    while (line.size() < length)
        line += note(random, language).chopped(1) + " ";
    return line.left(length) + "\n";
}

inline QString numbers(QRandomGenerator &random)
{
    // A measurement series as some controllers print it: numbers only.
    QString text;
    const int lines = random.bounded(1, 20);
    for (int line = 0; line < lines; ++line) {
        for (int value = 0; value < 8; ++value)
            text += number(random, 10, 3, '.').rightJustified(8);
        text += "\n";
    }
    return text;
}

inline QString summary(QRandomGenerator &random, int language)
{
    const QStringList texts { "Welds: %1        OK: %2        Out of limits: %3",
        "Schweißungen: %1   i.O.: %2   n.i.O.: %3", "Soldaduras: %1   correctas: %2   fuera de límites: %3",
        "Saldature: %1   corrette: %2   fuori limite: %3" };
    return texts.at(language).arg(random.bounded(1, 500)).arg(random.bounded(1, 500)).arg(random.bounded(0, 10)) + "\n";
}
} // namespace Detail

// The text of protocol number `seed`, CR LF line ends, Windows-1252.
inline QByteArray protocol(quint32 seed)
{
    using namespace Detail;
    QRandomGenerator random(seed);
    const int language = random.bounded(4);
    QString text = header(random, language);
    const int parts = random.bounded(1, 8);
    for (int part = 0; part < parts; ++part) {
        // Of the seven cases, two give a table, so tables come up about twice as often as any
        // other part.
        switch (random.bounded(7)) {
        case 0:
        case 1:
            text += table(random, language);
            break;
        case 2:
            text += note(random, language);
            break;
        case 3:
            text += longLine(random, language);
            break;
        case 4:
            text += numbers(random);
            break;
        case 5:
            text += "\n";
            break;
        case 6:
            // A page break: a form feed alone, or at the start of the next header.
            text += random.bounded(2) ? QStringLiteral("\f\n") : QStringLiteral("\f");
            text += header(random, language);
            break;
        }
    }
    text += summary(random, language);
    // Done after all parts are joined, so every line end, including the one after a form feed,
    // becomes CR LF before the text is encoded.
    text.replace("\n", "\r\n");
    return toCp1252(text).bytes;
}

// A text whose second line holds, at column 2, a character that the key
// scrambles beyond 255: no protocol file can hold it.
inline QByteArray unstorableText()
{
    // Tries each byte from 160 to 255 as the second character of the second line, after "x". The
    // first one that encode marks as unstorable is returned. If none is, the result is an empty
    // array.
    for (int c = 160; c < 256; ++c) {
        const QByteArray text = QByteArray("\r\nx") + char(c) + "\r\n";
        if (ProtocolFormat::encode(text).unstorable)
            return text;
    }
    return {};
}

} // namespace SampleProtocols
