#pragma once

#include <QString>

class QPrinter;
class QTextDocument;

// Prints a rich text document page after page: the text is formatted into
// the drawing rectangle that the margins leave on the paper, measured from
// the paper's edges whatever border the printer cannot print on, until
// every character is placed. No dialog, no header, footer or page number.
class RichTextPrinter
{
public:
    static constexpr int HalfInchTwips = 720;

    // Prints document on printer with the margins in twips; the number of
    // pages printed (an empty text gives one blank page), 0 when the
    // printer could not be used or its server refused the job, with the
    // reason in error.
    static int PrintRichText(const QTextDocument &document, QPrinter &printer, int leftMargin, int topMargin,
                             int rightMargin, int bottomMargin, QString *error = nullptr);

    // Whether the system has a default printer to print on.
    static bool hasDefaultPrinter();
    static QString noPrinterMessage();

    // PrintRichText on the default printer with half-inch margins; 0 with
    // the reason in error where there is no printer or it fails.
    static int printOnDefaultPrinter(const QTextDocument &document, const QString &jobName, QString *error = nullptr);
};
