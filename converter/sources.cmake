# courseshell-convert: the converter of an original Access (Jet 4) course
# database. Its reading and mapping live in a library so the tests drive them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
find_package(SQLite3 REQUIRED)

add_library(converterlib STATIC
  converter/TableSource.h
  converter/JetSource.h converter/JetSource.cpp
  converter/CourseWriter.h converter/CourseWriter.cpp
  converter/Conversion.h converter/Conversion.cpp
  converter/ServerMove.h converter/ServerMove.cpp
  converter/LabServer.h converter/LabServer.cpp
  # The workstation role's functions, kept as SQL of their own and built in.
  converter/workstation.qrc
)
target_link_libraries(converterlib PUBLIC platform_db PkgConfig::LIBMDB)

add_executable(courseshell-convert converter/main.cpp)
target_link_libraries(courseshell-convert PRIVATE converterlib)
install(TARGETS courseshell-convert RUNTIME DESTINATION bin)
