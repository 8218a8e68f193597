#pragma once
#include <QPixmap>

// The 16 x 16 pictures of the series tree (by TTreePicture) and of the results in the header
// grid (0 tick, 1 cross, 2 document with a burst). A null pixmap for an index without picture.
const QPixmap& TreePicture(int index);
const QPixmap& ResultPicturePixmap(int index);
