#pragma once

class QFont;
class QHeaderView;
class QTableView;

// The forms give their captions heights in twips that fitted the fonts they were drawn with.
// The fonts found here may be taller, and may draw the marks above capitals (the caron of
// "Č", the ring of "Ů") above their ascent, which a line height leaves out: a caption lower
// than the heights below shows "Čas" as "Cas". A caption placed by twips is never lower.

// The height in which one line of text in this font, centred, shows the marks above its
// capitals and its descenders whole.
int CaptionHeight(const QFont& font);

// The same for the captions of a grid's header, as its style draws them.
int HeaderHeight(const QHeaderView& header);

// The same for a row of a grid's cells, beside the line the grid draws between its rows.
int RowHeight(const QTableView& grid);
