#pragma once
// The wide full-screen layout: a screen wider than the picture, the picture centred on it.
// The application sets the sizes once; the display says when the layout is shown; the mouse
// reads it to give coordinates of the picture.

struct WideLayout {
    int pictureWidth = 0;
    int wideWidth = 0;
    int wideHeight = 0;
    int offsetX = 0;  // x of the picture on the wide screen
    int active = 0;   // 1 while the wide layout is shown

    void Set(int picture, int wide, int height) {
        pictureWidth = picture;
        wideWidth = wide;
        wideHeight = height;
        offsetX = (wide - picture) / 2;
    }
};
