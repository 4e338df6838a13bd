// The record and picture views of the dialogue's built-ins.
#include "record_db/dialogue_views.h"

#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <cmath>

#include "platform_layer/gui/window.h"
#include "program_state/folders.h"

namespace velmor::record_db {

bool browse(RecordStore& store, const st::TemplateStore& templates, st::MainFacts& main, std::string_view kind,
            std::string_view dir) {
  if (kind != "datum") return false;
  return templates.for_each<st::template_>([&](const st::template_& t) {
    main.replace(st::search_dir{facts::Symbol(std::string(dir))});
    auto ref = store.templ_s(t.templ, dir);
    if (!ref) return false;
    store.read_value(*ref);
    return true;
  });
}

std::optional<PictureRects> adj_rect_pict(int mode, int width, int height, const PixelBox& c) {
  const int cw = c.right - c.left + 1, ch = c.bottom - c.top + 1;
  if (width <= 0 || height <= 0 || cw <= 0 || ch <= 0) return std::nullopt;
  const double kx = (c.right + 1.0) / width, ky = (c.bottom + 1.0) / height;
  const PixelBox whole{0, 0, width - 1, height - 1};
  if (mode == 1) {
    // Scaled by the larger factor, the picture stands out of the window on
    // one side: the part that shows is cut from its middle, in picture
    // pixels, and stretched over the whole window.
    if (kx > ky) {
      const int shown = std::max(1, static_cast<int>((c.bottom + 1.0) / kx));
      const int top = (height - shown) / 2;
      return PictureRects{{0, top, width - 1, top + shown - 1}, c};
    }
    const int shown = std::max(1, static_cast<int>((c.right + 1.0) / ky));
    const int left = (width - shown) / 2;
    return PictureRects{{left, 0, left + shown - 1, height - 1}, c};
  }
  if (kx > ky) {
    const int w = static_cast<int>((width - 1) * ky);
    const int d = static_cast<int>(std::abs(c.right - w) * 0.5);
    return PictureRects{whole, {c.left + d, c.top, c.right - d, c.bottom}};
  }
  const int h = static_cast<int>((height - 1) * kx);
  const int d = static_cast<int>(std::abs(c.bottom - h) * 0.5);
  return PictureRects{whole, {c.left, c.top + d, c.right, c.bottom - d}};
}

namespace {

// The label over the window's client area on which the picture is drawn.
QLabel& picture_label(gui::Window& target) {
  QWidget* client = target.client();
  auto* label = client->findChild<QLabel*>("picture", Qt::FindDirectChildrenOnly);
  if (!label) {
    label = new QLabel(client);
    label->setObjectName("picture");
  }
  label->setGeometry(0, 0, client->width(), client->height());
  label->show();
  label->raise();
  return *label;
}

}  // namespace

bool show_picture(const st::MainFacts& main, std::string_view kind, const std::string& file, int mode,
                  gui::Window& target) {
  if (kind != "picture") return false;
  QLabel& label = picture_label(target);
  QPixmap canvas(std::max(1, label.width()), std::max(1, label.height()));
  canvas.fill(Qt::white);
  if (file.empty()) {
    label.setPixmap(canvas);
    return true;
  }
  const std::string work = state::get_work_dir(main);
  if (work.empty()) return false;
  // Dialogue text can come from the peer: a picture is read from the work
  // folder and below it only.
  const auto path = state::resolve_in_folder(work, file);
  if (!path) throw core::RuntimeError(kRecordDbError, "The picture " + file + " is not in the work folder.");
  QImageReader reader(QString::fromStdString(path->string()));
  const QImage image = reader.read();
  if (image.isNull())
    throw core::RuntimeError(kRecordDbError, "The picture " + file + " cannot be read: " +
                                                 reader.errorString().toStdString() + ".");
  auto rects = adj_rect_pict(mode, image.width(), image.height(), {0, 0, canvas.width() - 1, canvas.height() - 1});
  if (rects) {
    QPainter p(&canvas);
    const auto q = [](const PixelBox& b) { return QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom)); };
    p.drawImage(q(rects->dest), image, q(rects->source));
  }
  label.setPixmap(canvas);
  target.setTitle("Picture");
  return true;
}

}  // namespace velmor::record_db
