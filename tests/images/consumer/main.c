/* Uses the converted pictures as a program would: the arrays named after the pictures. */
#include <stdio.h>

#include "_2nd_icon.h"
#include "logo.h"

int main(void) {
    printf("logo %u icon %u\n", (unsigned)sizeof logo, (unsigned)sizeof _2nd_icon);
    return 0;
}
