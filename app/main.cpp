// civcontrol: the control window on the system's serial ports.
#include "app/Application.h"

int main(int argc, char** argv)
{
    return runApplication(argc, argv);
}
