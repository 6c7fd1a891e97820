// The window's canvas: its first frame drawn by the software canvas and shown through the window's
// own surface, every later frame drawn by OpenGL.
//
// Why: a software OpenGL driver compiles its drawing pipeline to machine code at the first draw,
// which costs tens of milliseconds and megabytes before anything can be seen. The first frame
// needs none of it: the software canvas gives exactly the OpenGL canvas's pixels (the pixel rule
// of canvas.h), and the window shows them the moment they are drawn. OpenGL readies its pipeline
// right after that frame is on the screen, long before a key can ask for the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/canvas.h"
#include "platform/desktop/gl_canvas.h"
#include "platform/software_canvas.h"

namespace fenx {

class TWindowCanvas : public TCanvas {
 public:
  // Shows a picture of the window's size in the window without OpenGL; false when it could not.
  using ShowPicture = std::function<bool(const TPixmap&)>;

  // show_picture null (or failing at the first frame): every frame is OpenGL's.
  TWindowCanvas(std::shared_ptr<TGlCanvas> gl, ShowPicture show_picture);

  int32_t Width() const override;
  int32_t Height() const override;
  void PrepareImage(TImage& image) override;
  void Clear(Rgb colour) override;
  void DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) override;
  void FillRect(float x, float y, float w, float h, Rgb colour) override;
  void Present() override;

  // A new size for the window: from now on every frame is OpenGL's.
  void Resize(int32_t width, int32_t height);
  // Shows the last presented frame again (the window was uncovered); false when there is none
  // to show or a new frame is being drawn.
  bool Redisplay();
  // True while frames are drawn in software: before the first Present, and for good when the
  // OpenGL canvas cannot build its shaders.
  bool DrawsInSoftware() const { return software_ != nullptr; }
  const std::shared_ptr<TGlCanvas>& GlCanvas() const { return gl_; }

 private:
  void EndSoftwareFrames();

  std::shared_ptr<TGlCanvas> gl_;
  ShowPicture show_picture_;
  std::shared_ptr<TSoftwareCanvas> software_;  // the canvas of the frames drawn in software
  PixmapPtr shown_;        // the first frame as shown, for redisplay until OpenGL presents one
  ImagePtr first_frame_image_;  // the first frame as OpenGL drew it, when the window could not show it
  bool drawing_ = false;   // something was drawn since the last Present
};

}  // namespace fenx
