// Paging through a 100-page G4 fax in the fax view: the time from "next page" to the page
// painted, fitted to the width of a 1280 x 900 view, against ImageMagick converting each page
// to PNG:
//   build/release/bin/faxpaging_bench [PAGES]
// Pages are 1728 x 2200 (fine resolution) of text-like strokes, written with libtiff. Prints the
// median and the longest page turn of each.
#include "core/decoders/faxdocument.h"
#include "imagebench.h"
#include "loaders/faxpageimage.h"
#include "widgets/faxview.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <tiffio.h>
#include <vector>

using imagebench::millisecondsSince;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1728;
constexpr int kHeight = 2200;
constexpr int kRowBytes = kWidth / 8;

// Lines of words whose letters are a few random strokes: G4 finds about as much to code as in
// a typed page.
std::vector<std::uint8_t> textLikePage(unsigned seed) {
    std::vector<std::uint8_t> bits(std::size_t(kRowBytes) * kHeight, 0);
    const auto ink = [&bits](int x, int y) {
        bits[std::size_t(y) * kRowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    };
    std::mt19937 random(seed);
    for (int top = 150; top + 40 < kHeight - 150; top += 44) {
        int x = 120;
        while (x < kWidth - 200) {
            const int letters = 2 + int(random() % 9);
            for (int l = 0; l < letters; ++l, x += 18) {
                for (int stroke = 0; stroke < 3; ++stroke) {
                    const bool vertical = random() % 2;
                    const int at = int(random() % 14);
                    const int from = int(random() % 10);
                    for (int t = from; t < from + 14; ++t)
                        for (int w = 0; w < 2; ++w)
                            vertical ? ink(x + at + w, top + 4 + t) : ink(x + t, top + 4 + at + w);
                }
            }
            x += 18;
        }
    }
    return bits;
}

bool writeFax(const QString& path, int pages) {
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (tif == nullptr)
        return false;
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
        std::vector<std::uint8_t> bits = textLikePage(unsigned(page + 1));
        for (int row = 0; row < kHeight && ok; ++row)
            ok = TIFFWriteScanline(tif, bits.data() + std::size_t(row) * kRowBytes, row, 0) == 1;
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

void report(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-44s failed\n", what);
        return;
    }
    const double longest = *std::max_element(times.begin(), times.end());
    std::printf("%-44s median %7.1f ms   max %7.1f ms   (%zu pages)\n", what,
                imagebench::medianOf(times), longest, times.size());
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int pages = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    QTemporaryDir folder;
    const QString fax = folder.filePath("fax.tif");
    auto start = Clock::now();
    if (!writeFax(fax, pages)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fax));
        return 1;
    }
    std::printf("%d pages of %d x %d G4: %.0f KB, written in %.0f ms\n", pages, kWidth, kHeight,
                QFileInfo(fax).size() / 1024.0, millisecondsSince(start));

    FaxView view;
    view.resize(1280, 900);
    view.show();
    bool painted = false;
    QObject::connect(&view, &FaxView::pagePainted, [&painted] { painted = true; });
    start = Clock::now();
    if (!view.InsertFax(fax, 0)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(view.errorText()));
        return 1;
    }
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("opened and first page painted in %.1f ms\n", millisecondsSince(start));

    std::vector<double> turns;
    for (int page = 2; page <= pages; ++page) {
        painted = false;
        start = Clock::now();
        view.nextPage();
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        turns.push_back(millisecondsSince(start));
        if (view.CurrentPage() != page) {
            std::fprintf(stderr, "page %d not shown\n", page);
            return 1;
        }
    }
    report("fax view, next page until painted (fit width)", turns);

    // The two parts of a turn apart: decoding the page, and fitting it to the view.
    lumetra::Result<lumetra::FaxDocument> document = lumetra::FaxDocument::open(fax.toStdString());
    if (document) {
        std::vector<double> decodes;
        std::vector<double> fits;
        const QSize fitted = view.shownSize();
        for (int page = 0; page < pages; ++page) {
            start = Clock::now();
            const FaxPageImage image = loadFaxPage(document.value(), page);
            decodes.push_back(millisecondsSince(start));
            start = Clock::now();
            const QImage scaled = scaledFaxPage(image.image, fitted);
            fits.push_back(millisecondsSince(start));
        }
        report("  of which decoding the page", decodes);
        report("  of which fitting it (to grey)", fits);
    }

    const QString convert = imagebench::findTool({"/usr/bin/convert", "convert"});
    if (convert.isEmpty()) {
        std::printf("convert: not installed\n");
        return 0;
    }
    std::vector<double> converts;
    for (int page = 1; page < pages; ++page) {
        const double ms =
            imagebench::timeProgram({convert, QString("%1[%2]").arg(fax).arg(page), "png:-"});
        if (ms >= 0)
            converts.push_back(ms);
    }
    report("convert 'fax.tif[N]' png:- per page", converts);
    return 0;
}
