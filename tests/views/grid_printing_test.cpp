// The view's printing on the program's printer, printed to PDF: the curve table across the paper and
// every other page upright (read from the file's page boxes), the print dialog and the preview run
// through the modal-dialog seam.

#include "platform/ui/shared_printer.h"
#include "tests/views/grid_view_fixture.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

struct PageBox {
    double width = 0;
    double height = 0;
};

// The media box of every page of a PDF file, in page order.
std::vector<PageBox> PdfPageBoxes(const std::filesystem::path& path) {
    const QString pdf = QString::fromLatin1(ReadFileBytes(path));
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    std::vector<PageBox> boxes;
    for (const QRegularExpressionMatch& m : box.globalMatch(pdf))
        boxes.push_back({m.captured(3).toDouble() - m.captured(1).toDouble(),
                         m.captured(4).toDouble() - m.captured(2).toDouble()});
    return boxes;
}

class GridPrintingTest : public GridViewTest {
protected:
    ~GridPrintingTest() override { ReleaseSharedPrinter(); }

    // A page of 100 rows of six columns as its filler would leave it.
    void FillPage(int kind) {
        Page(kind, 6);
        for (int i = 0; i < 100; ++i) {
            const int row = view.InsertGridRow(-1);
            for (int c = 1; c < 6; ++c)
                grid.SetItemText(row, c, QStringLiteral("%1.%2").arg(i).arg(c));
        }
    }

    // The program's printer writes the PDF file `name`.
    std::filesystem::path PrintToPdf(const char* name) {
        const std::filesystem::path path = folder.Path() / name;
        QPrinter& printer = SharedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Q(path));
        return path;
    }
};

TEST_F(GridPrintingTest, TheCurveTableGoesAcrossThePaperAndEveryOtherPageUpright) {
    struct Case {
        const char* name;
        int kind;
        bool landscape;
    };
    // The upright pages after the curve table: the orientation is chosen anew each time.
    const Case cases[] = {
        {"curve table", DK_CURVE_TABLE, true},
        {"JD page", DK_JD_LINE, false},
        {"station table", DK_STATION_TABLE, false},
        {"curve table again", DK_CURVE_TABLE, true},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPage(c.kind);
        const std::filesystem::path pdf = PrintToPdf(("print" + std::to_string(++file) + ".pdf").c_str());
        ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdFilePrintDirect));
        const std::vector<PageBox> boxes = PdfPageBoxes(pdf);
        // 101 rows of 24 pixels do not fit on one sheet either way.
        ASSERT_GE(boxes.size(), 2u);
        for (const PageBox& page : boxes)
            EXPECT_EQ(page.width > page.height, c.landscape) << page.width << " x " << page.height;
    }
    EXPECT_EQ(dialogsRun, 0);
}

TEST_F(GridPrintingTest, ThePrintDialogComesFirstAndItsCancelPrintsNothing) {
    FillPage(DK_JD_LINE);
    const std::filesystem::path pdf = PrintToPdf("dialog.pdf");
    const char* kind = nullptr;
    bool accept = false;
    runDialog = [&](QDialog& dialog) {
        kind = dialog.metaObject()->className();
        // Shown, as exec shows it: the dialog lays its printers out then.
        dialog.show();
        if (accept)
            dialog.accept();
        else
            dialog.reject();
        return dialog.result();
    };
    ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdFilePrint));
    EXPECT_STREQ(kind, "QPrintDialog");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    accept = true;
    ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdFilePrint));
    EXPECT_GE(PdfPageBoxes(pdf).size(), 2u);
    EXPECT_EQ(dialogsRun, 2);
}

TEST_F(GridPrintingTest, ThePreviewShowsThePagesInThePagesOrientation) {
    struct Case {
        int kind;
        QPageLayout::Orientation orientation;
    };
    for (const Case& c :
         {Case{DK_CURVE_TABLE, QPageLayout::Landscape}, Case{DK_PROFILE, QPageLayout::Portrait}}) {
        SCOPED_TRACE(c.kind);
        FillPage(c.kind);
        int pages = 0;
        QPageLayout::Orientation orientation{};
        const char* kind = nullptr;
        runDialog = [&](QDialog& dialog) {
            kind = dialog.metaObject()->className();
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            if (preview != nullptr) {
                preview->updatePreview();
                pages = preview->pageCount();
                orientation = preview->orientation();
            }
            dialog.reject();
            return dialog.result();
        };
        ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdFilePrintPreview));
        EXPECT_STREQ(kind, "QPrintPreviewDialog");
        EXPECT_GE(pages, 2);
        EXPECT_EQ(orientation, c.orientation);
    }
}

} // namespace
