// Boost.JSON compiled into this build (Debian has no mingw package of it).
#include <boost/json/src.hpp>
