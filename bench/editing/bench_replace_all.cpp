// Replace All in a long document: "der" by "DER" in 1 MB of German text
// (some 12,000 replacements), clicked in the find dialog of a shown text
// box with its undo engine, each replacement an undo step of its own,
// against a bare QTextEdit doing the same find and insert loop in one edit
// block. Target: at most 3x the bare loop's time (median of interleaved
// rounds' own ratios). Exits non-zero on a miss.
#include "BoxFindTarget.h"
#include "FakeClipboard.h"
#include "Median.h"
#include "RichTextBox.h"
#include "clsUndo.h"
#include "frmFind.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double Target = 3.0;
constexpr int Rounds = 5;

QString germanText(int bytes)
{
    const QStringList sentences = {
        QStringLiteral("Der Hund der Nachbarin lief über den Platz, der im Regen glänzte."),
        QStringLiteral("Am Abend kehrten die Fischer mit der Beute in den Hafen zurück."),
        QStringLiteral("Wer den alten Brunnen repariert hatte, wusste niemand genau."),
        QStringLiteral("Die Lehrerin erklärte, warum der Fluss im Frühling über die Ufer tritt."),
        QStringLiteral("In der Stadt der tausend Brücken sprach man von der neuen Bahn."),
    };
    QString text;
    unsigned seed = 3;
    while (text.size() < bytes) {
        const int count = 3 + int(seed % 5);
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            if (i)
                text += QLatin1Char(' ');
            text += sentences.at(int((seed >> 16) % sentences.size()));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// The program's side: the dialog's Replace All on the box, through the undo engine.
double programRound(const QString &text, qint64 *replaced)
{
    FakeClipboard clipboard;
    RichTextBox box;
    box.resize(800, 600);
    box.setText(text);
    box.show();
    clsUndo engine(&clipboard);
    engine.setRichBox(&box);
    engine.Reset();
    QApplication::processEvents();
    BoxFindTarget target(&box, [&](const QString &t) { engine.InsertText(t, true); },
                         [&](const QList<EditableText::Range> &r, const QString &t) { engine.ReplaceRanges(r, t); });
    frmFind dialog([&]() -> FindTarget * { return &target; }, nullptr);
    dialog.setMessagePresenter([](const QString &) {});
    dialog.findChild<QComboBox *>(QStringLiteral("cboFind"))->setCurrentText(QStringLiteral("der"));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdReplace"))->click();   // opens the replace row
    dialog.findChild<QComboBox *>(QStringLiteral("cboReplace"))->setCurrentText(QStringLiteral("DER"));
    QElapsedTimer clock;
    clock.start();
    dialog.findChild<QPushButton *>(QStringLiteral("cmdReplaceAll"))->click();
    QApplication::processEvents();   // the repaint the user waits for
    const double ms = clock.nsecsElapsed() / 1e6;
    *replaced = engine.UndoCount();
    return ms;
}

double bareRound(const QString &text, qint64 *replaced)
{
    QTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(text);
    edit.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    QTextDocument *doc = edit.document();
    QTextCursor block(doc);
    block.beginEditBlock();
    qint64 count = 0;
    QTextCursor found = doc->find(QStringLiteral("der"), 0);
    while (!found.isNull()) {
        found.insertText(QStringLiteral("DER"));
        ++count;
        found = doc->find(QStringLiteral("der"), found.position());
    }
    block.endEditBlock();
    QApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    *replaced = count;
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString text = germanText(1 << 20);
    std::vector<double> program, bare, ratios;
    qint64 programCount = 0;
    qint64 bareCount = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Each round starts with the other side.
        double p = 0;
        double b = 0;
        if (round % 2) {
            b = bareRound(text, &bareCount);
            p = programRound(text, &programCount);
        } else {
            p = programRound(text, &programCount);
            b = bareRound(text, &bareCount);
        }
        program.push_back(p);
        bare.push_back(b);
        ratios.push_back(p / b);
    }
    if (programCount != bareCount) {
        std::printf("bench_replace_all: %lld replacements against %lld of the bare loop\n",
                    static_cast<long long>(programCount), static_cast<long long>(bareCount));
        return 2;
    }
    const double ratio = median(ratios);
    std::printf("bench_replace_all: %lld replacements in 1 MB: %.1f ms against %.1f ms for a bare QTextEdit in one "
                "edit block (median of %d rounds' ratios %.2f, target %.1f): %s\n",
                static_cast<long long>(programCount), median(program), median(bare), Rounds, ratio, Target,
                ratio <= Target ? "met" : "MISSED");
    return ratio <= Target ? 0 : 1;
}
