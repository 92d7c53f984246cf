// Word highlighting in the rich text box: 200,000 highlights spread over a
// 5 MB document, and highlights near the start and the end of a 10 MB one,
// each against the raw QTextCursor and QTextEdit calls on the same document.
#include "RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <vector>

namespace {

// One word in both coordinates. The box counts a line break as two characters and the document as
// one, so after k breaks offset is position + k; length is the same in both, since a word holds no
// break.
struct Word
{
    int offset;     // box offset ("\r\n" breaks)
    int length;
    int position;   // document position, for the raw calls
};

// Builds the same text on every run, as the seed is fixed. The bytes argument is compared with
// text.size(), so it counts UTF-16 units, and the result may run over by part of a word and its
// separator.
QString makeText(int bytes)
{
    static const char *const words[] = {
        "Straße", "Äpfel", "über", "Größe", "schön", "Vorlesen", "und", "der", "die", "das",
        "Wörter", "hören", "Stimme", "Fenster", "Text", "läuft", "weiß", "Grüße", "Öl", "zu"};
    QString text;
    text.reserve(bytes + 100);
    unsigned seed = 12345;
    int column = 0;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += QString::fromUtf8(words[(seed >> 16) % 20]);
        // A flat 8 per word, whatever its length: the ninth word brings column to 72, past 70, and
        // ends the line.
        column += 8;
        if (column > 70) {
            // Roughly one break in five is doubled, which leaves an empty paragraph between two
            // lines.
            text += ((seed >> 8) % 5 == 0) ? QStringLiteral("\n\n") : QStringLiteral("\n");
            column = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

// Words of the box's text with both coordinates, found the slow way once.
std::vector<Word> wordsOf(const QString &text)
{
    std::vector<Word> out;
    int offset = 0, position = 0, i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (text.at(i) == QLatin1Char('\n')) {
            // A break moves the two counters apart by one: "ab\ncd" gives the words {0, 2, 0} and
            // {4, 2, 3}.
            offset += 2;
            ++position;
            ++i;
        } else if (text.at(i) == QLatin1Char(' ')) {
            ++offset;
            ++position;
            ++i;
        } else {
            int j = i;
            while (j < n && text.at(j) != QLatin1Char(' ') && text.at(j) != QLatin1Char('\n'))
                ++j;
            out.push_back({offset, j - i, position});
            offset += j - i;
            position += j - i;
            i = j;
        }
    }
    return out;
}

// A reading: runs of consecutive words, the runs spread evenly over the
// document.
std::vector<Word> passages(const std::vector<Word> &all, size_t runs, size_t wordsPerRun)
{
    std::vector<Word> out;
    out.reserve(runs * wordsPerRun);
    for (size_t r = 0; r < runs; ++r) {
        // Run 0 starts at the first word and the last run ends at the last one: 100 words in 5
        // runs of 20 start at 0, 20, 40, 60 and 80. It needs at least two runs, or it divides by
        // zero, and at least wordsPerRun words, or the unsigned subtraction wraps.
        const size_t first = r * (all.size() - wordsPerRun) / (runs - 1);
        out.insert(out.end(), all.begin() + long(first), all.begin() + long(first + wordsPerRun));
    }
    return out;
}

// The hard case: every highlight in another paragraph a few lines on.
std::vector<Word> spread(const std::vector<Word> &all, size_t count)
{
    std::vector<Word> out;
    out.reserve(count);
    // Integer scaling keeps the picks in order and evenly spaced: 10 words and a count of 4 give
    // the indexes 0, 2, 5 and 7.
    for (size_t k = 0; k < count; ++k)
        out.push_back(all[k * all.size() / count]);
    return out;
}

// Returns the mean nanoseconds per highlight over all rounds, so runs of different sizes compare
// directly; words must not be empty. No events are processed inside the loop, so work left to the
// event loop is not in the figure.
double highlightBox(RichTextBox &box, const std::vector<Word> &words, int rounds = 1)
{
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        for (const Word &w : words) {
            box.setSelStart(w.offset);
            box.setSelLength(w.length);
        }
    return double(timer.nsecsElapsed()) / (double(words.size()) * rounds);
}

// Does by hand what highlightBox asks of the box: first a bare caret at the word, then the
// selection. textCursor() returns a copy, so each step needs setTextCursor to reach the widget.
double highlightEdit(QTextEdit &edit, const std::vector<Word> &words, int rounds = 1)
{
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        for (const Word &w : words) {
            QTextCursor c = edit.textCursor();
            c.setPosition(w.position);
            edit.setTextCursor(c);
            // KeepAnchor holds the anchor at the word's start while the position moves to its end;
            // without it the caret would move and select nothing.
            c.setPosition(w.position + w.length, QTextCursor::KeepAnchor);
            edit.setTextCursor(c);
        }
    return double(timer.nsecsElapsed()) / (double(words.size()) * rounds);
}

// Leaves the widget out: it moves a cursor of its own through the document, so the visible
// selection stays as it was.
double highlightCursor(QTextDocument *doc, const std::vector<Word> &words, int rounds = 1)
{
    QTextCursor c(doc);
    int sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        for (const Word &w : words) {
            c.setPosition(w.position);
            c.setPosition(w.position + w.length, QTextCursor::KeepAnchor);
            sink += c.anchor();
        }
    const double ns = double(timer.nsecsElapsed()) / (double(words.size()) * rounds);
    if (sink == -1)
        std::puts("");
    return ns;
}

// During a reading the focus is on the reading buttons, not in the box.
struct Window
{
    // Declared before button, whose initialiser passes it as the parent. The layout makes edit a
    // child as well, so this widget's destructor deletes both; callers therefore create the box or
    // edit with new and do not delete it.
    QWidget window;
    QPushButton *button = new QPushButton(QStringLiteral("Lesen"), &window);
    Window(QTextEdit *edit)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(button);
        window.resize(900, 740);
        window.show();
        button->setFocus();
        QApplication::processEvents();
    }
};

void setUp(RichTextBox &box, const QString &text)
{
    box.setRightMargin(800);
    box.setText(text);
}

// Lays out the whole document once, as the first highlight near the end does.
double warmUp(RichTextBox &box, const std::vector<Word> &all)
{
    QElapsedTimer timer;
    timer.start();
    box.setSelStart(all.back().offset);
    box.setSelLength(all.back().length);
    // Events are handled after each jump, so that work it left pending is counted here and not in
    // a later measurement. The box should already be in a shown Window.
    QApplication::processEvents();
    box.setSelStart(0);
    QApplication::processEvents();
    return double(timer.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bool ok = true;
    // "ends" runs only the start-and-end comparison (for profiling).
    const bool spreadPart = argc < 2 || QByteArray(argv[1]) != "ends";

    // The block's scope destroys both windows, and with them the box, the edit and their
    // documents, before the larger document below is built.
    if (spreadPart) {
        const QString text = makeText(5 * 1024 * 1024);
        const std::vector<Word> all = wordsOf(text);
        const std::vector<Word> words = passages(all, 200, 1000);
        const std::vector<Word> jumps = spread(all, 200000);
        auto *boxp = new RichTextBox;
        RichTextBox &box = *boxp;
        setUp(box, text);
        Window boxWindow(boxp);
        const double layout = warmUp(box, all);
        auto *editp = new QTextEdit;
        QTextEdit &edit = *editp;
        // The edit's counterpart to the right margin of 800 that setUp gives the box.
        edit.setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit.setLineWrapColumnOrWidth(800);
        edit.setPlainText(text);
        Window editWindow(editp);
        // Stands in for warmUp on the edit: going to the end once before the clock starts keeps
        // the first layout out of the timed highlights.
        QTextCursor end = edit.textCursor();
        end.movePosition(QTextCursor::End);
        edit.setTextCursor(end);
        QApplication::processEvents();

        const double ours = highlightBox(box, words);
        const double rawEdit = highlightEdit(edit, words);
        const double rawCursor = highlightCursor(box.document(), words);
        const double scattered = highlightBox(box, jumps);
        const double scatteredEdit = highlightEdit(edit, jumps);
        const double perSecond = 1e9 / ours;
        std::printf("5 MB document (%d characters, %d blocks), first full layout %.2f s\n",
                    int(text.size()), box.document()->blockCount(), layout);
        std::printf("  200000 highlights, 200 passages of 1000 words spread over it:\n"
                    "    box %.0f ns each = %.0f highlights/s (target >= 50000)\n",
                    ours, perSecond);
        std::printf("    raw QTextEdit::setTextCursor x2: %.0f ns -> box/raw edit   = %.2f\n",
                    rawEdit, ours / rawEdit);
        std::printf("    raw QTextCursor::setPosition x2: %.0f ns -> box/raw cursor = %.1f\n",
                    rawCursor, ours / rawCursor);
        std::printf("  200000 highlights, each in another paragraph 3 lines on:\n"
                    "    box %.0f ns each = %.0f highlights/s; raw QTextEdit %.0f ns -> box/raw edit = %.2f\n",
                    scattered, 1e9 / scattered, scatteredEdit, scattered / scatteredEdit);
        // Only the box's rate over the passages decides here: 50,000 a second allows 20,000 ns
        // each. The ratios to the raw calls are printed for comparison.
        ok = ok && perSecond >= 50000;
    }

    {
        const QString text = makeText(10 * 1024 * 1024);
        const std::vector<Word> all = wordsOf(text);
        // Reading order: consecutive words in the first and the last screenfuls
        // of text and beyond, as a reading moves on.
        const size_t n = 20000;
        // Head and tail need a text of at least n words, or the iterators would leave the vector.
        const std::vector<Word> head(all.begin(), all.begin() + n);
        const std::vector<Word> tail(all.end() - n, all.end());
        auto *boxp = new RichTextBox;
        RichTextBox &box = *boxp;
        setUp(box, text);
        Window boxWindow(boxp);
        const double layout = warmUp(box, all);
        // Two untimed passes, their results dropped, so that first-use costs at either end do not
        // distort the ratio.
        highlightBox(box, head);
        highlightBox(box, tail);
        const int rounds = spreadPart ? 3 : 30;
        const double start = highlightBox(box, head, rounds);
        const double finish = highlightBox(box, tail, rounds);
        const double rawStart = highlightCursor(box.document(), head, 3);
        const double rawFinish = highlightCursor(box.document(), tail, 3);

        QElapsedTimer convert;
        convert.start();
        long long sink = 0;
        // 50 passes over 20,000 words with two conversions each make 2,000,000 calls, the divisor
        // below. The sum is printed in part, so the compiler cannot drop the loop.
        for (int r = 0; r < 50; ++r)
            for (const Word &w : tail)
                sink += box.positionFromOffset(w.offset) + box.offsetFromPosition(w.position);
        const double conversion = double(convert.nsecsElapsed()) / (50.0 * n * 2);

        std::printf("10 MB document (%d characters, %d blocks), first full layout %.2f s\n",
                    int(text.size()), box.document()->blockCount(), layout);
        std::printf("  highlight at the start: %.0f ns, at the end: %.0f ns -> end/start = %.2f (target <= 2)\n",
                    start, finish, finish / start);
        std::printf("  raw QTextCursor::setPosition x2: start %.0f ns, end %.0f ns -> end/start = %.2f\n",
                    rawStart, rawFinish, rawFinish / rawStart);
        std::printf("  offset <-> position conversion at the end: %.0f ns each (%lld)\n",
                    conversion, sink % 10);
        // Tests that a highlight's cost does not grow much with its distance from the start: 400
        // ns at the start and 700 ns at the end give 1.75 and pass.
        ok = ok && finish / start <= 2.0;
    }

    std::printf(ok ? "targets met\n" : "TARGETS MISSED\n");
    return ok ? 0 : 1;
}
