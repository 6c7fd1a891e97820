// The window's canvas: the first frame in software through the window's surface, then OpenGL.
#include "platform/desktop/window_canvas.h"

#include <utility>

namespace fenx {

TWindowCanvas::TWindowCanvas(std::shared_ptr<TGlCanvas> gl, ShowPicture show_picture)
    : gl_(std::move(gl)), show_picture_(std::move(show_picture)) {
  if (show_picture_) software_ = CreateSoftwareCanvas(gl_->Width(), gl_->Height());
}

int32_t TWindowCanvas::Width() const { return gl_->Width(); }
int32_t TWindowCanvas::Height() const { return gl_->Height(); }

// Every image gets its texture at once, software frames or not: uploading pixels compiles nothing.
void TWindowCanvas::PrepareImage(TImage& image) { gl_->PrepareImage(image); }

void TWindowCanvas::Clear(Rgb colour) {
  drawing_ = true;
  if (software_) {
    software_->Clear(colour);
  } else {
    gl_->Clear(colour);
  }
}

void TWindowCanvas::DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) {
  drawing_ = true;
  if (software_) {
    software_->DrawFrame(image, frame, x, y, sx, sy, colour);
  } else {
    gl_->DrawFrame(image, frame, x, y, sx, sy, colour);
  }
}

void TWindowCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  drawing_ = true;
  if (software_) {
    software_->FillRect(x, y, w, h, colour);
  } else {
    gl_->FillRect(x, y, w, h, colour);
  }
}

void TWindowCanvas::Present() {
  drawing_ = false;
  if (!software_) {
    gl_->Present();
    shown_.reset();
    first_frame_image_.reset();
    return;
  }
  PixmapPtr picture = software_->Pixels();
  if (show_picture_(*picture)) {
    shown_ = std::move(picture);
    // OpenGL draws from the next frame on; a context that cannot build its shaders leaves every
    // frame to the software canvas.
    if (gl_->WarmUp()) software_.reset();
    return;
  }
  software_.reset();
  // The window cannot show a picture of its own: the frame goes through OpenGL as one image, its
  // pixels unchanged (opaque, at scale 1), kept while OpenGL may draw that frame again.
  auto image = std::make_shared<TImage>();
  image->pixels = picture;
  image->cell_width = picture->Width();
  image->cell_height = picture->Height();
  image->count = 1;
  image->cells_per_row = 1;
  gl_->PrepareImage(*image);
  gl_->Clear(Rgb{0, 0, 0});
  gl_->DrawFrame(*image, 0, 0.0f, 0.0f, 1.0f, 1.0f, Rgb{});
  gl_->Present();
  first_frame_image_ = std::move(image);
}

void TWindowCanvas::EndSoftwareFrames() {
  software_.reset();
  shown_.reset();
}

void TWindowCanvas::Resize(int32_t width, int32_t height) {
  EndSoftwareFrames();
  gl_->Resize(width, height);
}

bool TWindowCanvas::Redisplay() {
  if (software_ || drawing_) return false;
  if (shown_) return show_picture_(*shown_);
  return gl_->Redisplay();
}

}  // namespace fenx
