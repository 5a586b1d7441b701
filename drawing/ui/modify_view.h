#pragma once
// The drawing view: shows the generator's display lists, with zoom, window zoom and pan, and the
// cursor's world position as a read-out.
//
// It paints into an off-screen picture three times its size each way, so that a pan only shifts the
// picture until the button is released. The picture is re-rendered after the generator's notice
// (15, 0), and after zoom, pan and growth; the lists it reads are only ever changed on this thread.
// After the view grows, the first frame comes from a picture of the view's own size; the margin
// around it is rendered once that frame is shown (or at once when a pan starts before).
// Notices with wParam 0 and the view's own (514, 0) go on to the parent as graphNotice.

#include "drawing/graph_generator.h"
#include "drawing/view_transform.h"

#include <QImage>
#include <QPoint>
#include <QToolBar>
#include <QWidget>

class QAction;

// The view's toolbar: scale read-out, a spare button, then full extent, window zoom, zoom in, zoom out,
// pan and export to CAD.
class CModifyViewToolBar : public QToolBar {
    Q_OBJECT
public:
    // The toolbar's command ids. They are named here, not in document/command_ids.h: the drawing view
    // sits below the document.
    static constexpr int kIdScaleText = 32821;
    static constexpr int kIdSpare = 32830;
    static constexpr int kIdZoomExtents = 32819;
    static constexpr int kIdWindowZoom = 32820;
    static constexpr int kIdZoomIn = 32843;
    static constexpr int kIdZoomOut = 32844;
    static constexpr int kIdPan = 32822;
    static constexpr int kIdExportToCad = 32904;

    explicit CModifyViewToolBar(QWidget* parent = nullptr);
    // The action of a command id; null for another id.
    QAction* Action(int id) const;
};

class CModifyView : public QWidget {
    Q_OBJECT
public:
    // Interactive modes.
    static constexpr int kModeNone = 0;
    static constexpr int kModeWindowZoom = 11;
    static constexpr int kModePan = 12;

    // The generator must outlive the view.
    explicit CModifyView(ondrava::CGraphGenerator* generator, QWidget* parent = nullptr);
    ~CModifyView() override;

    // Clears the interactive mode and makes this view the generator's notice target.
    void OnInitialUpdate();

    // Re-renders the picture from the origin and scale; nothing before the picture exists.
    void RenderBuffer();
    void ZoomToRect(double minX, double minY, double maxX, double maxY);
    void ZoomExtents();
    void ZoomAt(double factor, int cx, int cy);

    // Origin, scale and client size (the document's locate request moves the origin directly).
    ondrava::ViewTransform& Transform() { return transform_; }
    // The off-screen picture: three times the view each way, its pixels as the transform has them;
    // only the view's own part, from PictureOrigin() of those pixels, while the margin is pending.
    const QImage& Picture() const { return picture_; }
    QPoint PictureOrigin() const { return pictureOrigin_; }
    bool MarginPending() const { return marginPending_; }
    // Renders the margin now if it is pending.
    void BuildMargin();
    int InteractiveMode() const { return mode_; }
    int EntityCount() const { return entityCount_; }
    CModifyViewToolBar* ToolBar() const { return toolBar_; }
    // The scale read-out: "比例 1:%d" with int(s · 1000).
    QString ScaleText() const;

public slots:
    // takenMode: the mode of the drawing taken when the notice was sent.
    void OnGraphNotify(int wParam, int lParam, int takenMode);
    void OnZoomExtents();
    void OnWindowZoom();
    void OnPan();
    void OnZoomIn();
    void OnZoomOut();
    // Command kIdExportToCad: the export dialog over the lists shown.
    void OnExportToCad();

signals:
    // Notices for the parent: (0, state) from the generator, (514, 0) when a zoom or pan mode ends.
    void graphNotice(int wParam, int lParam);
    // The cursor position for the status bar: "X=%12.4lf" (north) and "Y=%12.4lf" (east).
    void readout(const QString& north, const QString& east);
    // Command kIdExportToCad, before the view opens its export dialog.
    void exportToCadRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // After a new origin or scale: the picture, the view and the scale read-out follow it.
    void ShowNewScale();
    void SetMode(int mode);
    void UpdateCommandStates();
    void EndPan();
    void PostToSelf(int wParam, int lParam);

    ondrava::CGraphGenerator* generator_;
    CModifyViewToolBar* toolBar_;
    QImage picture_;
    QPoint pictureOrigin_;
    bool marginPending_ = false;
    bool marginScheduled_ = false;
    int basisW_ = 0;
    int basisH_ = 0;
    ondrava::ViewTransform transform_;
    int mode_ = kModeNone;
    bool drag_ = false;
    QPoint start_;
    QPoint end_;
    int panX_ = 0;
    int panY_ = 0;
    int entityCount_ = 0;
};
