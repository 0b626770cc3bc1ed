// Reading a large collaboration answer (every row a multi-reference value) at growing sizes, with the
// values beside the array and nested one level deeper. Run by hand: bench_collab [runs] [largest rows].
#include "services/knservice.h"

#include "common/benchspread.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray Answer(int rows, bool nested)
{
    QByteArray refs, records;
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        refs += "<item href=\"#r" + n + "\"/>";
        QByteArray record = "<multiRef id=\"r" + n + "\" xsi:type=\"ns1:TSubtitle\"><id xsi:type=\"xsd:int\">1</id>"
                            "<userid xsi:type=\"xsd:int\">0</userid><username xsi:type=\"xsd:string\">alice</username>"
                            "<line xsi:type=\"xsd:int\">" + QByteArray::number(i + 1) + "</line>"
                            "<initial xsi:type=\"xsd:int\">" + QByteArray::number(i * 1000) + "</initial>"
                            "<final xsi:type=\"xsd:int\">" + QByteArray::number(i * 1000 + 900) + "</final>"
                            "<text xsi:type=\"xsd:string\">Line number " + n + "|second line</text>"
                            "<translation xsi:type=\"xsd:string\"></translation></multiRef>";
        records += nested ? "<values>" + record + "</values>" : record;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ns1=\"urn:bench\"><SOAP-ENV:Body>"
           "<ns1:Subtitles.TotalResponse><return href=\"#a\"/></ns1:Subtitles.TotalResponse>"
           "<multiRef id=\"a\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:TSubtitle["
        + QByteArray::number(rows) + "]\">" + refs + "</multiRef>" + records + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi give 0, clamped to 1 run; largest is kept at 4 or more so
    // largest/4 is never zero. The default 60000 gives 15000, 30000 and 60000 rows, each beside
    // and nested: six shapes.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::max(4, atoi(argv[2])) : 60000;
    struct TShape {
        int Rows;
        bool Nested;
        QByteArray Body;
        TSpread Seconds;
    };
    std::vector<TShape> shapes;
    // Bodies are built before any timing so only parsing is measured.
    for (const int rows : {largest / 4, largest / 2, largest})
        for (const bool nested : {false, true})
            shapes.push_back({rows, nested, Answer(rows, nested), {}});
    // Interleaved: every shape once per round.
    for (int run = 0; run < runs; ++run)
        for (TShape& shape : shapes) {
            QElapsedTimer clock;
            clock.start();
            const TSoapResult result = ParseSoapAnswer(shape.Body, TKNOperation::Subtitles_Total);
            shape.Seconds.Add(clock.nsecsElapsed() / 1e9);
            // A failed parse or a wrong row count stops the run with exit code 1 before any timing
            // is printed.
            if (!result.Ok() || result.Subtitles.size() != shape.Rows) {
                std::fprintf(stderr, "wrong result at %d rows: %s\n", shape.Rows, qPrintable(result.Error));
                return 1;
            }
        }
    std::printf("Reading a Subtitles.Total answer of multi-reference rows, %d interleaved runs\n", runs);
    std::printf("%8s %-8s  %s\n", "rows", "values", "seconds: median (least-most)");
    for (const TShape& shape : shapes)
        std::printf("%8d %-8s  %s\n", shape.Rows, shape.Nested ? "nested" : "beside", shape.Seconds.Text().c_str());
    return 0;
}
