#include "brimvale_hardware/brimvale_hardware_information.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Overrides, so that a test bench or a replacement board can present an
 * identity of its own without touching the machine's configuration. */
#define UUID_OVERRIDE_ENV "BRIMVALE_HARDWARE_UUID"
#define MACHINE_ID_FILE_ENV "BRIMVALE_HARDWARE_MACHINE_ID_FILE"
#define DEFAULT_MACHINE_ID_FILE "/etc/machine-id"

/* A machine id is 128 bits written as 32 hexadecimal digits. */
#define MACHINE_ID_DIGITS 32

struct BrimvaleHardwareInformation
{
  char * uuid; /* owned; NULL when the device has no UUID */
};

static char * copy_text(const char * text)
{
  const size_t size = strlen(text) + 1;
  char * copy = malloc(size);
  if (copy != NULL) {
    memcpy(copy, text, size);
  }
  return copy;
}

static int is_machine_id(const char * text)
{
  size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    if (!isxdigit((unsigned char)text[length])) {
      return 0;
    }
  }
  return length == MACHINE_ID_DIGITS;
}

/* The machine id from its file, or NULL when the file is missing, unreadable
 * or does not hold a well-formed id: a damaged id is no identity. */
static char * read_machine_id(const char * path)
{
  FILE * file = fopen(path, "r");
  if (file == NULL) {
    return NULL;
  }
  /* Room for the id, its line end and one more character, which shows a
   * line that is too long. */
  char line[MACHINE_ID_DIGITS + 3];
  const int has_line = fgets(line, sizeof(line), file) != NULL;
  fclose(file);
  if (!has_line) {
    return NULL;
  }
  line[strcspn(line, "\r\n")] = '\0';
  return is_machine_id(line) ? copy_text(line) : NULL;
}

static char * find_uuid(void)
{
  const char * override_uuid = getenv(UUID_OVERRIDE_ENV);
  if (override_uuid != NULL && override_uuid[0] != '\0') {
    /* Taken as given, so that any identity can be presented. */
    return copy_text(override_uuid);
  }
  const char * path = getenv(MACHINE_ID_FILE_ENV);
  if (path == NULL || path[0] == '\0') {
    path = DEFAULT_MACHINE_ID_FILE;
  }
  return read_machine_id(path);
}

BrimvaleHardwareInformation * BrimvaleHardwareInformation_create(void)
{
  BrimvaleHardwareInformation * handle = malloc(sizeof(*handle));
  if (handle != NULL) {
    handle->uuid = find_uuid();
  }
  return handle;
}

const char * BrimvaleHardwareInformation_get_uuid(const BrimvaleHardwareInformation * handle)
{
  return handle == NULL ? NULL : handle->uuid;
}

void BrimvaleHardwareInformation_destroy(BrimvaleHardwareInformation * handle)
{
  if (handle != NULL) {
    free(handle->uuid);
    free(handle);
  }
}
