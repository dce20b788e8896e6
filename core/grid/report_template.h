// Report templates of our own, kept as HTML files under DB/: named
// variables written {{Name}} (names compared without case) and one detail
// band between <!--detail--> and <!--/detail--> that repeats once per
// record. Values are HTML-escaped when they are put in.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QPrinter;
class QWidget;

namespace mes::grid {

struct ReportData {
    QMap<QString, QString> variables;           // names without case
    QList<QMap<QString, QString>> records;      // one per detail band
};

class ReportTemplate {
public:
    // Reads a template file (UTF-8). False when it cannot be read.
    bool load(const QString& path);
    void setText(const QString& html) { text_ = html; }
    const QString& text() const { return text_; }

    // The template with DATA filled in; a variable the data lacks is blank.
    QString render(const ReportData& data) const;

private:
    QString text_;
};

// The rendered report on PRINTER (a real printer or a PDF file).
void printReport(const QString& html, QPrinter& printer);
bool printReportToPdf(const QString& html, const QString& path);
void previewReport(QWidget* parent, const QString& html);

}  // namespace mes::grid
