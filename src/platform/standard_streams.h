// Standard input, output and error for a process that may have been started without them. A
// descriptor 0 to 2 left closed would be taken by the next file the process opens (the display
// connection, say), and the lines meant for standard output would then be written into that file.
// Called first thing in `main`, before anything opens a file.
#pragma once

namespace velqa::platform {

// Opens the null device in the place of each of the three that is closed; the open ones are kept.
void fill_closed_standard_streams();

}  // namespace velqa::platform
