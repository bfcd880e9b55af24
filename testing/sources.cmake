# Each screen's view of the course database: GUI-free, so a test writer
# process and the database tools open it as the screens do.
add_library(coursedata STATIC testing/CourseDatabase.h testing/CourseDatabase.cpp
  testing/ResultStore.h testing/ResultStore.cpp)
target_link_libraries(coursedata PUBLIC platform_db)
target_link_libraries(shellcore PUBLIC coursedata)

target_sources(shellcore PRIVATE
  testing/QuestionOrder.h testing/QuestionOrder.cpp
  testing/TestRun.h testing/TestRun.cpp
  testing/Logins.h
  testing/Unit5.h testing/Unit5.cpp
  testing/Unit12.h testing/Unit12.cpp
  testing/Unit13.h testing/Unit13.cpp
  testing/Unit14.h testing/Unit14.cpp
  testing/Unit22.h testing/Unit22.cpp
  testing/Statistics.h testing/Statistics.cpp
)
target_link_libraries(shellcore PUBLIC Qt6::Charts)
