/*
 * Hardware information of a Brimvale robot: the device UUID.
 *
 * The UUID identifies the robot to the cloud. It is the machine's systemd
 * machine id (/etc/machine-id: 32 lower-case hexadecimal digits), unless an
 * override names another; see the package README for the overrides.
 */
#ifndef BRIMVALE_HARDWARE__BRIMVALE_HARDWARE_INFORMATION_H_
#define BRIMVALE_HARDWARE__BRIMVALE_HARDWARE_INFORMATION_H_

#if defined(__GNUC__) || defined(__clang__)
#define BRIMVALE_HARDWARE_PUBLIC __attribute__((visibility("default")))
#else
#define BRIMVALE_HARDWARE_PUBLIC
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle; only pointers to it are handed out. */
typedef struct BrimvaleHardwareInformation BrimvaleHardwareInformation;

/*
 * Reads the hardware information and returns a handle to it, or NULL when
 * memory runs out. Release the handle with BrimvaleHardwareInformation_destroy.
 */
BRIMVALE_HARDWARE_PUBLIC
BrimvaleHardwareInformation * BrimvaleHardwareInformation_create(void);

/*
 * The device UUID as a NUL-terminated text of hexadecimal digits without
 * separators, or NULL when the device has no UUID (or handle is NULL).
 * The text belongs to the handle and stays valid until it is destroyed.
 */
BRIMVALE_HARDWARE_PUBLIC
const char * BrimvaleHardwareInformation_get_uuid(const BrimvaleHardwareInformation * handle);

/* Releases the handle and its texts. Accepts NULL. */
BRIMVALE_HARDWARE_PUBLIC
void BrimvaleHardwareInformation_destroy(BrimvaleHardwareInformation * handle);

#ifdef __cplusplus
}
#endif

#endif  /* BRIMVALE_HARDWARE__BRIMVALE_HARDWARE_INFORMATION_H_ */
