// Boost.URL compiled into this build (Debian has no mingw package of it).
#include <boost/url/src.hpp>
