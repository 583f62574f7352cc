/*
 * Picks the saved file name from the final address's path.
 */
#include "update/package_file_name.h"

namespace velqa::update {

std::string package_file_name(const url::Url& final_address) {
    const std::string& path = final_address.path;
    // When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // taken; "/a/pkg.zip" gives "pkg.zip".
    const std::string name = path.substr(path.rfind('/') + 1);
    const bool drive_designation =
        name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    if (name.empty() || drive_designation)
        return "tmp.bin";
    return name;
}

}  // namespace velqa::update
