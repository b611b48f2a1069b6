#pragma once

#include <QStringList>

class QComboBox;

namespace app {

// Keeps room in an editable list's text field for each of `texts` whole, with the text cursor
// after it, under whatever style draws the list: the style decides the field's margins and the
// arrow's width; where what it leaves of the list's designed width is too little, the list
// grows to the right by what is missing, its place and height unchanged. Where the style
// leaves room enough, the list keeps its designed width to the pixel. Checked again whenever
// the list's style or font changes. Call once the list has its designed place and font.
void keepRoomForTexts(QComboBox& list, const QStringList& texts);

}  // namespace app
