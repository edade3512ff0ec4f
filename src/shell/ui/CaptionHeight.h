#pragma once

class QFont;
class QHeaderView;
class QTableView;

// The forms give their captions heights in twips that fitted the fonts they were drawn with.
// The fonts found here may draw the marks above capitals (the caron of "Č", the ring of "Ů")
// above their ascent, which a line height leaves out; a caption lower than these heights
// shows "Čas" as "Cas". Every caption that shows the station's texts takes its height from
// here, and never less.

// The height in which one line of text in this font, centred, shows the marks above its
// capitals and its descenders whole.
int CaptionHeight(const QFont& font);

// The same for the captions of a grid's header, inside the margins its style draws them in.
int HeaderHeight(const QHeaderView& header);

// The same for a row of a grid's cells, beside the line the grid draws between its rows.
int RowHeight(const QTableView& grid);
