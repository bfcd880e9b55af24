#pragma once
#include <QString>

// Where the menu entry starts the program: the course folder this computer is
// set up for, or else the user's own copy of the sample course.
struct CoursePlaces {
    QString setupFile;  // names the computer's course folder on its first line; may not exist
    QString sample;     // the sample course the package installs
    QString ownCopy;    // the user's own copy, made from the sample when missing
};

struct CourseChoice {
    QString folder;   // where to start; empty when nowhere
    QString message;  // what to tell the user once, in Russian; empty when nothing
    bool failed = false;
};

CoursePlaces installedCoursePlaces(const QString& programDir);
CourseChoice chooseCourse(const CoursePlaces& places);
