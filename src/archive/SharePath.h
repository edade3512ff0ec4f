#pragma once

class Station;

// The shared folder and the sharing switch, kept in "CESTY.CFG" of the station folder:
// line 1 the folder, line 2 the switch (1 on, 0 off).
//   mode 1: read the file; mode 0: write it; any other mode: neither.
// A file that names the station folder itself with sharing on is read with sharing off (in
// memory only), and panel 1 says so.
// Then, in every mode, an empty folder (no file, a line missing, an empty first line, a
// failed write) falls back to the station folder with sharing off, and the file is
// written with these values once; when even that fails the station goes on with them in
// memory and says so in the status bar.
void LoadSaveSharePath(Station& station, int mode);
