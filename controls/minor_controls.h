// Small control classes: an edit without typing, a button and a slider that draw (almost)
// nothing of their own, and the plain edit of the firmware dialog.
#pragma once

#include <windows.h>

#include "framework/controls.h"

class CDC;

// An edit box that takes no typed characters.
class CIntEdit : public CEdit {
 public:
  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  void OnChar(UINT ch, UINT repeat, UINT flags);
};

// A plain edit box, kept as its own type for the firmware dialog.
class CMyEdit : public CEdit {};

// A button that paints nothing; its image id is stored for a later picture.
class Mbutton : public CButton {
 public:
  virtual void SetImageId(int id);
  int GetImageId() const { return m_imageId; }

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();

 private:
  int m_imageId = 0;
};

// A slider that paints only a thumb picture, over and around its thumb rectangle.
class Mslider : public CSliderCtrl {
 public:
  static constexpr int DEFAULT_THUMB_BITMAP = 149;
  virtual void SetThumbBitmap(int bitmapId);
  int GetThumbBitmap() const { return m_thumbBitmapId; }

  static const MessageMap& GetThisMessageMap();
  const MessageMap& GetMessageMap() const override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();

 private:
  int m_thumbBitmapId = DEFAULT_THUMB_BITMAP;
};
