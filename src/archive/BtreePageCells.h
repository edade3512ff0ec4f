#pragma once
#include <QtGlobal>

// The cells of one page of an SQLite file as they lie in it, looked at before SQLite takes the
// page: a page of a b-tree tells how many bytes each of its cells holds (its record, or its index
// key) before anything follows a chain of further pages to gather them.
namespace btreepagecells {

// The longest payload a cell of the page at `page` (`size` bytes, the page numbered `number`
// from 1) says it holds: a table's record, an index's key. 0 for a page that is no b-tree page,
// or one of a table's inner levels (its cells hold no payload); a cell whose place lies outside
// the page is left to SQLite, which refuses it.
qint64 LongestPayload(const unsigned char* page, int size, qint64 number);

}  // namespace btreepagecells
